// Typed field reads on a parsed object graph. Each class descriptor's field names
// are hashed once, so an object of a class with thousands of fields costs no more
// per read than a small one. A field of the wrong kind reads as absent.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "persist/object_stream.h"

struct FieldLookup {
    const ObjectReader* reader;
    // By descriptor handle: field name -> index of its first field of that name.
    std::vector<std::unique_ptr<std::unordered_map<std::string_view, int>>> byHandle;
};

void FieldLookup_init(FieldLookup* f, const ObjectReader* reader);

// The slot of fieldName in object v, searched from v's own class upward (only in
// the class named className when given); none when absent or v is no object.
const FieldValue* FieldLookup_find(FieldLookup* f, const StreamValue* v, const char* className, const char* fieldName);

// Integral fields (B C S I J Z); 0 otherwise.
int64_t FieldLookup_long(FieldLookup* f, const StreamValue* v, const char* className, const char* fieldName);
// F and D fields; 0 otherwise.
double FieldLookup_double(FieldLookup* f, const StreamValue* v, const char* className, const char* fieldName);
bool FieldLookup_bool(FieldLookup* f, const StreamValue* v, const char* className, const char* fieldName);
// Object fields holding an object (not an array or a string); none otherwise.
StreamValue* FieldLookup_object(FieldLookup* f, const StreamValue* v, const char* className, const char* fieldName);
// Fields holding an array whose class is arrayClass ("[B", "[I"); none otherwise.
StreamValue* FieldLookup_array(FieldLookup* f, const StreamValue* v, const char* className, const char* fieldName,
                               const char* arrayClass);
// Fields holding a string; none otherwise.
StreamValue* FieldLookup_string(FieldLookup* f, const StreamValue* v, const char* className, const char* fieldName);

// Whether v's class or one of its superclasses is named className.
bool StreamValue_hasClass(const StreamValue* v, const char* className);

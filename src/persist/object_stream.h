// Object stream codec: the serialized-object byte format that "level.dat" is made of.
// ObjectWriter appends records to a growing buffer; ObjectReader parses a whole stream held
// in memory into a graph of StreamValues that callers query field by field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Tag bytes.
enum : uint8_t {
    TC_NULL = 0x70,
    TC_REFERENCE = 0x71,
    TC_CLASSDESC = 0x72,
    TC_OBJECT = 0x73,
    TC_STRING = 0x74,
    TC_ARRAY = 0x75,
    TC_CLASS = 0x76,
    TC_BLOCKDATA = 0x77,
    TC_ENDBLOCKDATA = 0x78,
    TC_RESET = 0x79,
    TC_BLOCKDATALONG = 0x7A,
    TC_EXCEPTION = 0x7B,
    TC_LONGSTRING = 0x7C,
    TC_PROXYCLASSDESC = 0x7D,
    TC_ENUM = 0x7E,
};

// Class descriptor flags.
constexpr uint8_t SC_WRITE_METHOD = 0x01;  // instances carry custom data after their fields
constexpr uint8_t SC_SERIALIZABLE = 0x02;

constexpr uint32_t ObjectStream_baseHandle = 0x7E0000;
// Deepest nesting of objects, arrays and class descriptors the reader follows; a real level
// file nests about a dozen deep.
constexpr int ObjectStream_maxDepth = 1024;
// Longest class chain (a class and its superclasses) the reader accepts.
constexpr int ObjectStream_maxChain = 32;

struct FieldDesc {
    char typeCode;  // B C D F I J S Z, or L / [ for references
    const char* name;
    const char* className;  // L and [ fields: the type signature ("[B", "Ljava/lang/String;"); "" otherwise
};

struct ClassDesc {
    const char* name;
    int64_t serialVersionUID;
    uint8_t flags;
    int fieldCount;
    const FieldDesc* fields;
    const ClassDesc* superclass;
    int handle = -1;  // set by the reader: the handle the descriptor took; the writer ignores it
};

// ---- Writer ----

// Back-references are found by hashing: a save with many objects costs no more
// per object than a small one.
struct ObjectWriter {
    std::vector<uint8_t> bytes;                            // the output; bytes.size() is its length
    std::unordered_map<const void*, uint32_t> identities;  // keyed objects and descriptors: their handle
    std::unordered_map<std::string, uint32_t> strings;     // strings by text: their handle
    uint32_t handleCount = 0;                              // handles taken so far
    void* context = nullptr;                               // the caller's own
};

void ObjectWriter_init(ObjectWriter* w);
void ObjectWriter_free(ObjectWriter* w);
void ObjectWriter_writeByte(ObjectWriter* w, int v);
void ObjectWriter_writeShort(ObjectWriter* w, int v);
void ObjectWriter_writeInt(ObjectWriter* w, int32_t v);
void ObjectWriter_writeLong(ObjectWriter* w, int64_t v);
void ObjectWriter_writeFloat(ObjectWriter* w, float v);
void ObjectWriter_writeDouble(ObjectWriter* w, double v);
void ObjectWriter_writeNull(ObjectWriter* w);
// Writes a back-reference when identity was written before; false (and nothing written) otherwise.
bool ObjectWriter_writeReference(ObjectWriter* w, const void* identity);
// text may be none (written as null). Equal texts share one string.
void ObjectWriter_writeString(ObjectWriter* w, const char* text);
void ObjectWriter_writeClassDesc(ObjectWriter* w, const ClassDesc* desc);
// The caller then writes the field values, topmost superclass first; a class with
// SC_WRITE_METHOD is followed by its custom data and ObjectWriter_writeEndBlockData.
void ObjectWriter_writeNewObject(ObjectWriter* w, const ClassDesc* desc, const void* identity);
// The caller then writes the elements.
void ObjectWriter_writeNewArray(ObjectWriter* w, const ClassDesc* desc, const void* identity, int32_t length);
void ObjectWriter_writeIntArray(ObjectWriter* w, const int32_t* values, int32_t count);
void ObjectWriter_writeByteArray(ObjectWriter* w, const uint8_t* bytes, int32_t count);
void ObjectWriter_writeBlockData(ObjectWriter* w, const uint8_t* bytes, int count);
void ObjectWriter_writeEndBlockData(ObjectWriter* w);

extern const ClassDesc ObjectStream_byteArrayClass;  // "[B"
extern const ClassDesc ObjectStream_intArrayClass;   // "[I"

// ---- Reader ----

enum StreamKind { StreamKind_object = 0, StreamKind_array = 1, StreamKind_string = 2 };

struct StreamValue;

struct FieldValue {
    char typeCode;
    int64_t integer;         // B C S I J Z
    double floating;         // D, and F widened
    StreamValue* reference;  // L [
};

struct StreamValue {
    int kind;
    int handle;
    const ClassDesc* classDesc;  // objects and arrays; none for an object without class
    // objects
    int fieldCount;
    FieldValue* fields;  // topmost superclass's fields first
    int annotationCount;
    int annotationRoom;
    StreamValue** annotations;  // values found in custom data, in stream order
    // arrays
    int32_t length;
    uint8_t* bytes;            // "[B..."
    int64_t* elements;         // other primitive arrays; F and D hold the double's bit pattern
    StreamValue** references;  // "[L..." and "[[..."
    // strings
    char* text;  // NUL-terminated copy
    uint64_t textLength;
};

struct ReaderHandle {
    const ClassDesc* classDesc;  // exactly one of the two is set
    StreamValue* value;
};

struct ObjectReader {
    const uint8_t* bytes = nullptr;  // referenced, not copied
    size_t length = 0;
    size_t pos = 0;
    bool error = false;
    size_t errorOffset = 0;
    char errorText[96] = {};
    int depth = 0;
    std::vector<ReaderHandle> handles;
    std::vector<void*> blocks;        // everything parsed, freed at once
    std::vector<ClassDesc*> classes;  // descriptors in reading order
};

// Why a stream did not open: the first fault and the byte offset (in the stream) where it lies.
struct StreamError {
    size_t offset;
    char text[96];
};

// Parses one root object. Returns the reader owning the whole graph, or none (root none,
// error filled when given) on any fault. Bytes after the root are ignored; the caller keeps
// bytes alive as long as the reader.
ObjectReader* ObjectReader_open(const uint8_t* bytes, size_t length, StreamValue** root, StreamError* error = nullptr);
void ObjectReader_free(ObjectReader* r);
// Name of the first descriptor read whose name is none of names; none when all are known.
const char* ObjectReader_firstUnlistedClass(const ObjectReader* r, const char* const* names, int count);
// Name of the first descriptor read that is named names[k] but carries a uid other than uids[k].
const char* ObjectReader_firstVersionMismatch(const ObjectReader* r, const char* const* names, const int64_t* uids,
                                              int count);

bool StreamValue_isClass(const StreamValue* v, const char* name);
// The slot of fieldName, searched from the object's own class upward (only in className when
// given); none when absent or when v is not an object.
const FieldValue* StreamValue_findField(const StreamValue* v, const char* className, const char* fieldName);
// Where fieldName stands among class c's own fields, or -1: how one class of
// the chain is searched.
typedef int (*ClassFieldIndex)(void* context, const ClassDesc* c, const char* fieldName);
// StreamValue_findField with the search within each class left to index.
const FieldValue* StreamValue_findFieldWith(const StreamValue* v, const char* className, const char* fieldName,
                                            ClassFieldIndex index, void* context);
int64_t StreamValue_getLong(const StreamValue* v, const char* className, const char* fieldName);
float StreamValue_getFloat(const StreamValue* v, const char* className, const char* fieldName);
double StreamValue_getDouble(const StreamValue* v, const char* className, const char* fieldName);
StreamValue* StreamValue_getObject(const StreamValue* v, const char* className, const char* fieldName);

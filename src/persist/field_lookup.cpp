// Typed field reads on a parsed graph through a per-descriptor name index.
#include "persist/field_lookup.h"

#include <cstring>

// Reads named fields of parsed objects as plain C++ values. The typed getters go through
// FieldLookup_find, which leaves the walk up the classes to StreamValue_findFieldWith and supplies
// indexedField to answer for one class at a time. That answer comes from a hash index in byHandle,
// built when a descriptor is first asked about. The getters then check type code or value kind, so
// absent and mistyped fields both give 0, false or null. FieldLookup_init has to run first, on a
// reader whose handles are complete.
static bool named(const char* name, const char* want)
{
    return strcmp(name ? name : "", want) == 0;
}

void FieldLookup_init(FieldLookup* f, const ObjectReader* reader)
{
    f->reader = reader;
    f->byHandle.clear();
    // Sized once: a descriptor whose handle lies past this size gets no index, and its fields read
    // as absent. Clearing first drops indexes whose keys point into an earlier graph.
    f->byHandle.resize(reader ? reader->handles.size() : 0);
}

// The name index of one descriptor, built on first use.
static const std::unordered_map<std::string_view, int>* indexOf(FieldLookup* f, const ClassDesc* c)
{
    if (c->handle < 0 || (size_t)c->handle >= f->byHandle.size()) return nullptr;
    auto& slot = f->byHandle[(size_t)c->handle];
    if (!slot) {
        slot = std::make_unique<std::unordered_map<std::string_view, int>>();
        slot->reserve((size_t)c->fieldCount);
        // emplace leaves an existing key alone, so fields a, b, a give a -> 0 and b -> 1. The keys
        // are views of the descriptor's own names, which must outlive the index.
        for (int i = 0; i < c->fieldCount; i++) slot->emplace(c->fields[i].name ? c->fields[i].name : "", i);
    }
    return slot.get();
}

// The first of the class's fields of that name, through its index.
static int indexedField(void* lookup, const ClassDesc* c, const char* fieldName)
{
    const auto* index = indexOf((FieldLookup*)lookup, c);
    if (!index) return -1;
    auto found = index->find(fieldName);
    return found != index->end() ? found->second : -1;
}

const FieldValue* FieldLookup_find(FieldLookup* f, const StreamValue* v, const char* className, const char* fieldName)
{
    return StreamValue_findFieldWith(v, className, fieldName, indexedField, f);
}

static bool integral(char code)
{
    return code == 'B' || code == 'C' || code == 'S' || code == 'I' || code == 'J' || code == 'Z';
}

int64_t FieldLookup_long(FieldLookup* f, const StreamValue* v, const char* className, const char* fieldName)
{
    const FieldValue* slot = FieldLookup_find(f, v, className, fieldName);
    // 'Z' counts as integral because FieldLookup_bool reads through here. A stored 0 and a missing
    // field look the same to the caller.
    return slot && integral(slot->typeCode) ? slot->integer : 0;
}

double FieldLookup_double(FieldLookup* f, const StreamValue* v, const char* className, const char* fieldName)
{
    const FieldValue* slot = FieldLookup_find(f, v, className, fieldName);
    return slot && (slot->typeCode == 'F' || slot->typeCode == 'D') ? slot->floating : 0.0;
}

bool FieldLookup_bool(FieldLookup* f, const StreamValue* v, const char* className, const char* fieldName)
{
    return FieldLookup_long(f, v, className, fieldName) != 0;
}

static StreamValue* reference(FieldLookup* f, const StreamValue* v, const char* className, const char* fieldName)
{
    const FieldValue* slot = FieldLookup_find(f, v, className, fieldName);
    // An 'L' field may refer to a string or an array as well as an object, so the callers test the
    // kind of the value itself.
    return slot && (slot->typeCode == 'L' || slot->typeCode == '[') ? slot->reference : nullptr;
}

StreamValue* FieldLookup_object(FieldLookup* f, const StreamValue* v, const char* className, const char* fieldName)
{
    StreamValue* r = reference(f, v, className, fieldName);
    return r && r->kind == StreamKind_object ? r : nullptr;
}

StreamValue* FieldLookup_array(FieldLookup* f, const StreamValue* v, const char* className, const char* fieldName,
                               const char* arrayClass)
{
    StreamValue* r = reference(f, v, className, fieldName);
    if (!r || r->kind != StreamKind_array || !r->classDesc || !named(r->classDesc->name, arrayClass)) return nullptr;
    return r;
}

StreamValue* FieldLookup_string(FieldLookup* f, const StreamValue* v, const char* className, const char* fieldName)
{
    StreamValue* r = reference(f, v, className, fieldName);
    return r && r->kind == StreamKind_string ? r : nullptr;
}

bool StreamValue_hasClass(const StreamValue* v, const char* className)
{
    if (!v) return false;
    int classes = 0;
    // The count ends the walk on a superclass chain that loops or runs past ObjectStream_maxChain.
    for (const ClassDesc* c = v->classDesc; c && classes < ObjectStream_maxChain; c = c->superclass, classes++)
        if (named(c->name, className)) return true;
    return false;
}

// Object stream codec: writes and parses the serialized-object records that "level.dat"
// is made of (big-endian, handles counted from 0x7E0000).
#include "persist/object_stream.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Encodes descriptors, objects, arrays and strings into a growing byte buffer, and decodes such
// bytes into a graph of linked values with lookups by class and field name. Both halves number
// descriptors, values and strings in stream order; a back-reference is just such a number, so each
// side must take handles at the same points. Writing starts with ObjectWriter_init, then header
// calls and field data in stream order. Reading goes through ObjectReader_open, where readContent
// dispatches on a tag and recurses; each parsed block belongs to the reader until
// ObjectReader_free.
const ClassDesc ObjectStream_byteArrayClass = {"[B",   (int64_t)0xACF317F8060854E0ull, SC_SERIALIZABLE, 0, nullptr,
                                               nullptr};
const ClassDesc ObjectStream_intArrayClass = {"[I",   (int64_t)0x4DBA602676EAB2A5ull, SC_SERIALIZABLE, 0, nullptr,
                                              nullptr};

// ---------------------------------------------------------------------------------------------
// Writer

static void append(ObjectWriter* w, const void* data, size_t n)
{
    std::vector<uint8_t>& b = w->bytes;
    if (b.size() + n > b.capacity()) {
        // Doubling keeps the number of reallocations small however many tiny appends come in. With
        // capacity 65536, size 65000 and n 100000 the need is 165000, so room goes 131072, then
        // 262144. The 65536 start covers a buffer whose capacity is zero, as after
        // ObjectWriter_free, where doubling would never leave zero.
        size_t room = b.capacity() ? b.capacity() : 65536;
        while (room < b.size() + n) room *= 2;
        b.reserve(room);
    }
    const uint8_t* p = (const uint8_t*)data;
    b.insert(b.end(), p, p + n);
}

// Writes the low n bytes of v, highest first; n may be at most 8, the size of buf. For v = 0x1234
// and n = 2 the shifts are 8 and 0, giving 12 34.
static void appendBE(ObjectWriter* w, uint64_t v, int n)
{
    uint8_t buf[8];
    for (int i = 0; i < n; i++) buf[i] = (uint8_t)(v >> (8 * (n - 1 - i)));
    append(w, buf, (size_t)n);
}

static void appendUtf(ObjectWriter* w, const char* text)
{
    size_t n = text ? strlen(text) : 0;
    if (n > 65535) n = 65535;  // the length field holds no more
    appendBE(w, n, 2);
    append(w, text, n);
}

// A number is used up even when both keys are null, because the reader counts that item too.
// emplace keeps an existing entry, so a repeated key goes on naming its first handle.
static void newHandle(ObjectWriter* w, const void* identity, const char* text, size_t textLength)
{
    uint32_t handle = w->handleCount++;
    if (identity) w->identities.emplace(identity, handle);
    if (text) w->strings.emplace(std::string(text, textLength), handle);
}

static void appendHandle(ObjectWriter* w, size_t handle)
{
    appendBE(w, TC_REFERENCE, 1);
    appendBE(w, ObjectStream_baseHandle + (uint32_t)handle, 4);
}

// Must run before any other write: it emits the stream header and restarts handle numbering. The
// maps are cleared along with the count, since an old entry would point at a handle of the
// previous stream. The context pointer is left as it is.
void ObjectWriter_init(ObjectWriter* w)
{
    w->bytes.clear();
    w->bytes.reserve(65536);
    w->identities.clear();
    w->strings.clear();
    w->handleCount = 0;
    static const uint8_t header[4] = {0xAC, 0xED, 0x00, 0x05};
    append(w, header, 4);
}

// Swapping with empty temporaries gives the memory back, which clear() alone need not do.
// ObjectWriter_init makes the writer usable again.
void ObjectWriter_free(ObjectWriter* w)
{
    std::vector<uint8_t>().swap(w->bytes);
    std::unordered_map<const void*, uint32_t>().swap(w->identities);
    std::unordered_map<std::string, uint32_t>().swap(w->strings);
    w->handleCount = 0;
}

void ObjectWriter_writeByte(ObjectWriter* w, int v)
{
    // The cast keeps the low 8 bits, so -1 is written as FF and 300 as 2C.
    appendBE(w, (uint8_t)v, 1);
}
void ObjectWriter_writeShort(ObjectWriter* w, int v)
{
    appendBE(w, (uint16_t)v, 2);
}
void ObjectWriter_writeInt(ObjectWriter* w, int32_t v)
{
    appendBE(w, (uint32_t)v, 4);
}
void ObjectWriter_writeLong(ObjectWriter* w, int64_t v)
{
    appendBE(w, (uint64_t)v, 8);
}
void ObjectWriter_writeFloat(ObjectWriter* w, float v)
{
    // The bit pattern is stored, not a converted number: 1.0f becomes 3F 80 00 00.
    appendBE(w, std::bit_cast<uint32_t>(v), 4);
}
void ObjectWriter_writeDouble(ObjectWriter* w, double v)
{
    appendBE(w, std::bit_cast<uint64_t>(v), 8);
}
void ObjectWriter_writeNull(ObjectWriter* w)
{
    appendBE(w, TC_NULL, 1);
}

// Objects and class descriptors share this table, keyed by address. An identity must therefore
// keep its address to itself for the whole stream; a new object at a reused address would be
// written as a reference to the old one.
bool ObjectWriter_writeReference(ObjectWriter* w, const void* identity)
{
    if (!identity) return false;
    auto found = w->identities.find(identity);
    if (found == w->identities.end()) return false;
    appendHandle(w, found->second);
    return true;
}

void ObjectWriter_writeString(ObjectWriter* w, const char* text)
{
    if (!text) {
        ObjectWriter_writeNull(w);
        return;
    }
    size_t n = strlen(text);
    if (n > 65535) n = 65535;
    // The lookup uses the text after the length cap, the same key that newHandle stores below.
    auto found = w->strings.find(std::string(text, n));
    if (found != w->strings.end()) {
        appendHandle(w, found->second);
        return;
    }
    appendBE(w, TC_STRING, 1);
    appendBE(w, n, 2);
    append(w, text, n);
    newHandle(w, nullptr, text, n);
}

// Walks from the class up to its topmost superclass, nesting each descriptor where the previous
// one expects its superclass. The chain closes with null, or with a reference at the first
// descriptor already written, whose own superclasses are then in the stream as well.
void ObjectWriter_writeClassDesc(ObjectWriter* w, const ClassDesc* desc)
{
    for (const ClassDesc* d = desc; d; d = d->superclass) {
        if (ObjectWriter_writeReference(w, d)) return;  // a reference ends the chain
        appendBE(w, TC_CLASSDESC, 1);
        appendUtf(w, d->name);
        appendBE(w, (uint64_t)d->serialVersionUID, 8);
        // The handle is taken after the name and uid but before the fields, because field
        // signatures are strings that take handles of their own. The reader numbers at the same
        // point.
        newHandle(w, d, nullptr, 0);
        appendBE(w, d->flags, 1);
        appendBE(w, (uint16_t)d->fieldCount, 2);
        for (int i = 0; i < d->fieldCount; i++) {
            const FieldDesc& f = d->fields[i];
            appendBE(w, (uint8_t)f.typeCode, 1);
            appendUtf(w, f.name);
            // Signatures go through the shared string table, so a second field of the same type
            // costs only a five-byte reference.
            if (f.typeCode == 'L' || f.typeCode == '[') ObjectWriter_writeString(w, f.className);
        }
        ObjectWriter_writeEndBlockData(w);  // empty class annotation
    }
    ObjectWriter_writeNull(w);
}

// The descriptor comes first and takes its handles before the object does. In a new stream, a
// class without reference fields or superclass gets handle 0 and its first object handle 1. A null
// identity still uses up a number but can't be referenced later.
void ObjectWriter_writeNewObject(ObjectWriter* w, const ClassDesc* desc, const void* identity)
{
    appendBE(w, TC_OBJECT, 1);
    ObjectWriter_writeClassDesc(w, desc);
    newHandle(w, identity, nullptr, 0);
}

void ObjectWriter_writeNewArray(ObjectWriter* w, const ClassDesc* desc, const void* identity, int32_t length)
{
    appendBE(w, TC_ARRAY, 1);
    ObjectWriter_writeClassDesc(w, desc);
    newHandle(w, identity, nullptr, 0);
    ObjectWriter_writeInt(w, length);
}

// Passes no identity, so the same values written twice appear as two arrays. Only the descriptor
// is shared: the first int array of a new stream takes handles 0 (class) and 1 (array), the second
// refers to 0x7E0000 and takes only handle 2.
void ObjectWriter_writeIntArray(ObjectWriter* w, const int32_t* values, int32_t count)
{
    ObjectWriter_writeNewArray(w, &ObjectStream_intArrayClass, nullptr, count);
    for (int32_t i = 0; i < count; i++) ObjectWriter_writeInt(w, values[i]);
}

void ObjectWriter_writeByteArray(ObjectWriter* w, const uint8_t* bytes, int32_t count)
{
    ObjectWriter_writeNewArray(w, &ObjectStream_byteArrayClass, nullptr, count);
    if (count > 0) append(w, bytes, (size_t)count);
}

void ObjectWriter_writeBlockData(ObjectWriter* w, const uint8_t* bytes, int count)
{
    if (count < 0) count = 0;
    if (count > 255) count = 255;  // a short block holds no more
    appendBE(w, TC_BLOCKDATA, 1);
    appendBE(w, (uint8_t)count, 1);
    append(w, bytes, (size_t)count);
}

void ObjectWriter_writeEndBlockData(ObjectWriter* w)
{
    appendBE(w, TC_ENDBLOCKDATA, 1);
}

// ---------------------------------------------------------------------------------------------
// Reader. Every fault sets the sticky error flag (keeping the first fault's place and reason);
// after that every read returns at once, so a bad stream costs no more than its good prefix.

static void fail(ObjectReader* r, size_t at, const char* fmt, ...)
{
    // Later faults are mostly consequences of the first one, so they must not overwrite its offset
    // and text.
    if (r->error) return;
    r->error = true;
    r->errorOffset = at;
    va_list ap;
    va_start(ap, fmt);
    // Text longer than errorText is cut, and the result stays NUL-terminated.
    vsnprintf(r->errorText, sizeof r->errorText, fmt, ap);
    va_end(ap);
}

static size_t remaining(const ObjectReader* r)
{
    return r->length - r->pos;
}

// Every parsed block is listed so that ObjectReader_free releases the graph at once.
static void* allocate(ObjectReader* r, size_t size)
{
    // The parsers rely on the zero fill: counts start at 0, pointers at null and text ends in NUL.
    // Asking for at least one byte makes a null result mean out of memory, even for an empty
    // array.
    void* p = calloc(1, size ? size : 1);
    if (!p) {
        fail(r, r->pos, "out of memory");
        return nullptr;
    }
    // Reserving first leaves room for the push, so p is recorded in blocks without a reallocation
    // in between; doubling keeps growth cheap.
    if (r->blocks.size() == r->blocks.capacity()) r->blocks.reserve(r->blocks.capacity() * 2);
    r->blocks.push_back(p);
    return p;
}

// n big-endian bytes; past the end the missing bytes read as zero and the error is set.
static uint64_t readBE(ObjectReader* r, int n)
{
    // Each round shifts the earlier bytes up: 12 34 gives 0x12, then 0x1234. If the stream ends
    // after 12 the result is 0x1200 with the error set, so callers test r->error before using a
    // length or count.
    uint64_t v = 0;
    for (int i = 0; i < n; i++) {
        v <<= 8;
        if (r->pos < r->length) {
            v |= r->bytes[r->pos++];
        } else {
            fail(r, r->pos, "unexpected end of stream");
        }
    }
    return v;
}

static char* copyText(ObjectReader* r, const uint8_t* p, size_t n)
{
    // The extra byte stays zero and terminates the copy. Text with embedded zero bytes is copied
    // whole, though C string functions stop at the first.
    char* t = (char*)allocate(r, n + 1);
    if (t && n) memcpy(t, p, n);
    return t;
}

static char* readUtf(ObjectReader* r)
{
    size_t at = r->pos;
    size_t n = (size_t)readBE(r, 2);
    if (r->error) return nullptr;
    // Comparing with what is left, rather than adding n to pos, can't overflow, and it comes
    // before any allocation so a false length costs nothing.
    if (n > remaining(r)) {
        fail(r, at, "text of %zu bytes runs past the end", n);
        return nullptr;
    }
    char* t = copyText(r, r->bytes + r->pos, n);
    r->pos += n;
    return t;
}

// The position in r->handles is the handle number, so entries are appended in exactly the order in
// which the writer counts them, and none is removed.
static void takeHandle(ObjectReader* r, const ClassDesc* desc, StreamValue* value)
{
    if (r->handles.size() == r->handles.capacity()) r->handles.reserve(r->handles.capacity() * 2);
    r->handles.push_back(ReaderHandle{desc, value});
}

// A TC_REFERENCE's handle (the tag already consumed); none when out of range.
static const ReaderHandle* readHandle(ObjectReader* r)
{
    size_t at = r->pos - 1;
    // Signed 64-bit arithmetic makes a handle below the base negative instead of wrapping to a
    // large index. 0x7E0002 gives 2, the third entry.
    int64_t n = (int64_t)readBE(r, 4) - (int64_t)ObjectStream_baseHandle;
    if (r->error) return nullptr;
    if (n < 0 || n >= (int64_t)r->handles.size()) {
        fail(r, at, "reference to handle %lld out of range (%zu handles)", (long long)n, r->handles.size());
        return nullptr;
    }
    // This points into the vector and holds only until the next takeHandle may move it; callers
    // read it at once.
    return &r->handles[(size_t)n];
}

// Returns the encoded size in the stream, not the size in memory; 0 marks a code that is no
// primitive.
static int primitiveSize(char code)
{
    switch (code) {
    case 'B':
    case 'Z': return 1;
    case 'C':
    case 'S': return 2;
    case 'I':
    case 'F': return 4;
    case 'J':
    case 'D': return 8;
    default: return 0;
    }
}

// The narrowing casts decide the sign: byte FF under 'B' becomes -1, while FF FF under 'C' stays
// 65535. References are handled by the callers, so 'L' or '[' here counts as unknown.
static void readPrimitive(ObjectReader* r, char code, FieldValue* slot)
{
    switch (code) {
    case 'B': slot->integer = (int8_t)readBE(r, 1); break;
    case 'C': slot->integer = (uint16_t)readBE(r, 2); break;
    case 'S': slot->integer = (int16_t)readBE(r, 2); break;
    case 'I': slot->integer = (int32_t)readBE(r, 4); break;
    case 'J': slot->integer = (int64_t)readBE(r, 8); break;
    case 'Z': slot->integer = readBE(r, 1) != 0; break;
    case 'F': slot->floating = std::bit_cast<float>((uint32_t)readBE(r, 4)); break;
    case 'D': slot->floating = std::bit_cast<double>(readBE(r, 8)); break;
    default: fail(r, r->pos, "unknown field type code 0x%02X", (unsigned)(uint8_t)code); break;
    }
}

static StreamValue* readContent(ObjectReader* r);
static const ClassDesc* readClassDesc(ObjectReader* r);

// Bounds recursion so that deeply nested input can't exhaust the call stack. After true the caller
// must decrement depth once; on false the count is already restored.
static bool enter(ObjectReader* r)
{
    if (r->error) return false;
    if (++r->depth > ObjectStream_maxDepth) {
        --r->depth;
        fail(r, r->pos, "nesting deeper than %d", ObjectStream_maxDepth);
        return false;
    }
    return true;
}

static StreamValue* newValue(ObjectReader* r, int kind)
{
    StreamValue* v = (StreamValue*)allocate(r, sizeof(StreamValue));
    if (!v) return nullptr;
    v->kind = kind;
    // The value is registered before its contents are read, so an object can contain a reference
    // to itself or to an enclosing object.
    v->handle = (int)r->handles.size();
    takeHandle(r, nullptr, v);
    return v;
}

// The tag (TC_CLASSDESC) already consumed.
static const ClassDesc* readNewClassDesc(ObjectReader* r)
{
    size_t start = r->pos - 1;
    ClassDesc* d = (ClassDesc*)allocate(r, sizeof(ClassDesc));
    if (!d) return nullptr;
    d->name = readUtf(r);
    d->serialVersionUID = (int64_t)readBE(r, 8);
    if (r->error) return nullptr;
    // Registered before the fields, annotation and superclass, matching the writer's numbering.
    // Anything nested in those parts can already refer to this descriptor while it is still
    // incomplete.
    d->handle = (int)r->handles.size();
    takeHandle(r, d, nullptr);
    if (r->classes.size() == r->classes.capacity()) r->classes.reserve(r->classes.capacity() * 2);
    r->classes.push_back(d);
    d->flags = (uint8_t)readBE(r, 1);
    size_t countAt = r->pos;
    int count = (int)readBE(r, 2);
    if (r->error) return nullptr;
    // Each field takes at least a code and a name length.
    if ((size_t)count * 3 > remaining(r)) {
        fail(r, countAt, "%d fields run past the end", count);
        return nullptr;
    }
    FieldDesc* fields = (FieldDesc*)allocate(r, sizeof(FieldDesc) * (size_t)count);
    if (!fields) return nullptr;
    d->fieldCount = count;
    d->fields = fields;
    for (int i = 0; i < count && !r->error; i++) {
        fields[i].typeCode = (char)readBE(r, 1);
        fields[i].name = readUtf(r);
        // An empty signature stands in for primitive fields and for a reference field whose
        // signature is null or not a string, so className isn't null once a field is read.
        fields[i].className = "";
        if (fields[i].typeCode == 'L' || fields[i].typeCode == '[') {
            StreamValue* sig = readContent(r);
            if (sig && sig->kind == StreamKind_string) fields[i].className = sig->text;
        }
    }
    // Class annotation: items up to TC_ENDBLOCKDATA, dropped.
    while (!r->error) {
        if (r->pos >= r->length) {
            fail(r, r->pos, "unexpected end of stream");
            break;
        }
        uint8_t tag = r->bytes[r->pos];
        if (tag == TC_ENDBLOCKDATA) {
            r->pos++;
            break;
        }
        if (tag == TC_RESET) {
            r->pos++;
            continue;
        }
        // The result is dropped, but the item must still be parsed: it may take handles that later
        // references count on.
        readContent(r);
    }
    d->superclass = readClassDesc(r);
    if (r->error) return nullptr;
    // A chain may not be longer than the reader follows, nor loop back on itself.
    int chain = 0;
    // The superclass may be a reference to this very descriptor, which only closes into a loop
    // once the link above is set. Counting catches both that and an overlong chain: 32 classes
    // pass, the 33rd fails.
    for (const ClassDesc* c = d; c; c = c->superclass) {
        if (++chain > ObjectStream_maxChain) {
            fail(r, start, "class chain deeper than %d classes", ObjectStream_maxChain);
            return nullptr;
        }
    }
    return d;
}

// Null has two meanings: no class, which validly ends a chain, or a fault. Callers tell them apart
// by r->error.
static const ClassDesc* readClassDesc(ObjectReader* r)
{
    if (!enter(r)) return nullptr;
    const ClassDesc* d = nullptr;
    size_t at = r->pos;
    if (r->pos >= r->length) {
        fail(r, at, "unexpected end of stream");
    } else {
        uint8_t tag = r->bytes[r->pos++];
        if (tag == TC_NULL) {
            d = nullptr;
        } else if (tag == TC_REFERENCE) {
            const ReaderHandle* h = readHandle(r);
            if (h && !h->classDesc) {
                fail(r, at, "reference to a value where a class descriptor is expected");
            } else if (h) {
                d = h->classDesc;
            }
        } else if (tag == TC_CLASSDESC) {
            d = readNewClassDesc(r);
        } else {
            fail(r, at, "tag 0x%02X where a class descriptor is expected", tag);
        }
    }
    r->depth--;
    return r->error ? nullptr : d;
}

// Custom data of a class with SC_WRITE_METHOD: block data skipped, values kept in annotations.
static void readCustomData(ObjectReader* r, StreamValue* v)
{
    while (!r->error) {
        size_t at = r->pos;
        if (r->pos >= r->length) {
            fail(r, at, "unexpected end of stream");
            return;
        }
        uint8_t tag = r->bytes[r->pos];
        if (tag == TC_ENDBLOCKDATA) {
            r->pos++;
            return;
        }
        if (tag == TC_RESET) {
            r->pos++;
            continue;
        }
        if (tag == TC_BLOCKDATA || tag == TC_BLOCKDATALONG) {
            r->pos++;
            uint64_t n = readBE(r, tag == TC_BLOCKDATA ? 1 : 4);
            if (r->error) return;
            // n comes from up to four bytes of input, so it is compared with the rest of the
            // stream before pos moves.
            if (n > remaining(r)) {
                fail(r, at, "block data of %llu bytes runs past the end", (unsigned long long)n);
                return;
            }
            r->pos += (size_t)n;
            continue;
        }
        StreamValue* item = readContent(r);
        if (r->error) return;
        // Room grows 16, 32, 64 and so on. The list continues across all classes of one object
        // that carry custom data, and null items are kept so positions match the stream.
        if (v->annotationCount == v->annotationRoom) {
            int room = v->annotationRoom ? v->annotationRoom * 2 : v->annotationCount + 16;
            StreamValue** grown = (StreamValue**)allocate(r, sizeof(StreamValue*) * (size_t)room);
            if (!grown) return;
            if (v->annotationCount) memcpy(grown, v->annotations, sizeof(StreamValue*) * (size_t)v->annotationCount);
            v->annotations = grown;  // the old block stays listed and goes with the rest
            v->annotationRoom = room;
        }
        v->annotations[v->annotationCount++] = item;
    }
}

// The tag (TC_OBJECT) already consumed.
static StreamValue* readObject(ObjectReader* r)
{
    // The class is read before newValue because its handles precede the object's. A null
    // descriptor is accepted and yields an object with no fields.
    const ClassDesc* desc = readClassDesc(r);
    if (r->error) return nullptr;
    StreamValue* v = newValue(r, StreamKind_object);
    if (!v) return nullptr;
    v->classDesc = desc;
    const ClassDesc* chain[ObjectStream_maxChain];
    int classes = 0;
    size_t total = 0;
    // Collects the chain from the object's own class upward; the bound keeps the fixed array from
    // overflowing.
    for (const ClassDesc* c = desc; c && classes < ObjectStream_maxChain; c = c->superclass) {
        chain[classes++] = c;
        total += (size_t)c->fieldCount;
    }
    // Each field value takes at least one byte.
    if (total > remaining(r)) {
        fail(r, r->pos, "object of %zu fields runs past the end", total);
        return nullptr;
    }
    v->fields = (FieldValue*)allocate(r, sizeof(FieldValue) * total);
    if (!v->fields) return nullptr;
    v->fieldCount = (int)total;
    FieldValue* slot = v->fields;
    // Values are stored topmost class first, so the chain is walked backward. With Sub (2 fields)
    // extending Base (3 fields), Base fills slots 0 to 2 and Sub slots 3 and 4.
    for (int k = classes - 1; k >= 0 && !r->error; k--) {
        const ClassDesc* c = chain[k];
        for (int i = 0; i < c->fieldCount && !r->error; i++, slot++) {
            char code = c->fields[i].typeCode;
            slot->typeCode = code;
            if (code == 'L' || code == '[') {
                slot->reference = readContent(r);
            } else {
                readPrimitive(r, code, slot);
            }
        }
        // Custom data follows directly after the fields of the class that declares it, before the
        // next subclass's fields, so it has to be consumed inside this loop.
        if ((c->flags & SC_WRITE_METHOD) && !r->error) readCustomData(r, v);
    }
    return v;
}

// The tag already consumed.
static StreamValue* readString(ObjectReader* r, bool isLong)
{
    size_t at = r->pos - 1;
    uint64_t n = readBE(r, isLong ? 8 : 2);
    if (r->error) return nullptr;
    // Tested in 64 bits before the cast to size_t, since a long string carries an eight-byte
    // length.
    if (n > remaining(r)) {
        fail(r, at, "string of %llu bytes runs past the end", (unsigned long long)n);
        return nullptr;
    }
    StreamValue* v = newValue(r, StreamKind_string);
    if (!v) return nullptr;
    v->text = copyText(r, r->bytes + r->pos, (size_t)n);
    v->textLength = n;
    r->pos += (size_t)n;
    return v;
}

// The tag (TC_ARRAY) already consumed.
static StreamValue* readArray(ObjectReader* r)
{
    size_t at = r->pos - 1;
    const ClassDesc* desc = readClassDesc(r);
    if (r->error) return nullptr;
    StreamValue* v = newValue(r, StreamKind_array);
    if (!v) return nullptr;
    v->classDesc = desc;
    size_t lengthAt = r->pos;
    int32_t n = (int32_t)(uint32_t)readBE(r, 4);
    if (r->error) return nullptr;
    // A non-empty name also guarantees that name[1] below is readable, at worst as the terminating
    // NUL, which is then rejected as an unknown element type.
    if (!desc || !desc->name || !desc->name[0]) {
        fail(r, at, "array without a class name");
        return nullptr;
    }
    // Negative lengths must stop here, because the size_t casts below would turn them into huge
    // counts.
    if (n < 0 || (uint64_t)n > r->length) {
        fail(r, lengthAt, "array length %d out of range", n);
        return nullptr;
    }
    v->length = n;
    // The character after the bracket selects the storage: "[B" gives raw bytes, "[I" the elements
    // table, and "[[I" gives '[' and so references to inner arrays.
    char code = desc->name[1];
    if (code == 'B') {
        if ((size_t)n > remaining(r)) {
            fail(r, lengthAt, "byte array of %d bytes runs past the end", n);
            return nullptr;
        }
        v->bytes = (uint8_t*)allocate(r, (size_t)n);
        if (!v->bytes) return nullptr;
        if (n) memcpy(v->bytes, r->bytes + r->pos, (size_t)n);
        r->pos += (size_t)n;
    } else if (code == 'L' || code == '[') {
        // Each element takes at least one byte.
        if ((size_t)n > remaining(r)) {
            fail(r, lengthAt, "array of %d elements runs past the end", n);
            return nullptr;
        }
        v->references = (StreamValue**)allocate(r, sizeof(StreamValue*) * (size_t)n);
        if (!v->references) return nullptr;
        for (int32_t i = 0; i < n && !r->error; i++) v->references[i] = readContent(r);
    } else {
        int size = primitiveSize(code);
        if (size == 0) {
            fail(r, at, "array of unknown element type 0x%02X", (unsigned)(uint8_t)code);
            return nullptr;
        }
        // Multiplying in 64 bits can't overflow: n is below 2^31 and size at most 8.
        if ((uint64_t)n * (uint64_t)size > remaining(r)) {
            fail(r, lengthAt, "array of %d elements runs past the end", n);
            return nullptr;
        }
        v->elements = (int64_t*)allocate(r, sizeof(int64_t) * (size_t)n);
        if (!v->elements) return nullptr;
        for (int32_t i = 0; i < n && !r->error; i++) {
            FieldValue e = {};
            readPrimitive(r, code, &e);
            // Floating elements share the integer table as bits. A float is widened first, so both
            // 'F' and 'D' elements must be read back as a double's bit pattern.
            v->elements[i] = (code == 'F' || code == 'D') ? std::bit_cast<int64_t>(e.floating) : e.integer;
        }
    }
    return v;
}

// Names the known tags that readContent doesn't accept as a value, for clearer error text; null
// means the tag is unknown.
static const char* tagName(uint8_t tag)
{
    switch (tag) {
    case TC_CLASS: return "TC_CLASS";
    case TC_BLOCKDATA: return "TC_BLOCKDATA";
    case TC_ENDBLOCKDATA: return "TC_ENDBLOCKDATA";
    case TC_BLOCKDATALONG: return "TC_BLOCKDATALONG";
    case TC_EXCEPTION: return "TC_EXCEPTION";
    case TC_PROXYCLASSDESC: return "TC_PROXYCLASSDESC";
    case TC_ENUM: return "TC_ENUM";
    default: return nullptr;
    }
}

// One content item: a value, null, or a back-reference to a value.
static StreamValue* readContent(ObjectReader* r)
{
    if (!enter(r)) return nullptr;
    StreamValue* v = nullptr;
    for (;;) {
        size_t at = r->pos;
        if (r->pos >= r->length) {
            fail(r, at, "unexpected end of stream");
            break;
        }
        uint8_t tag = r->bytes[r->pos++];
        // A reset is no item by itself, so the loop goes on to the next tag, and at moves along to
        // keep error offsets exact.
        if (tag == TC_RESET) continue;  // the handle table is kept
        if (tag == TC_NULL) {
            v = nullptr;
        } else if (tag == TC_REFERENCE) {
            const ReaderHandle* h = readHandle(r);
            if (h && !h->value) {
                fail(r, at, "reference to a class descriptor where a value is expected");
            } else if (h) {
                v = h->value;
            }
        } else if (tag == TC_OBJECT) {
            v = readObject(r);
        } else if (tag == TC_STRING || tag == TC_LONGSTRING) {
            v = readString(r, tag == TC_LONGSTRING);
        } else if (tag == TC_ARRAY) {
            v = readArray(r);
        } else if (tag == TC_CLASSDESC) {
            fail(r, at, "class descriptor where a value is expected");
        } else if (const char* name = tagName(tag)) {
            fail(r, at, "unexpected %s", name);
        } else {
            fail(r, at, "unknown tag 0x%02X", tag);
        }
        break;
    }
    // Every branch leaves the loop by break instead of returning, so this decrement always
    // balances enter.
    r->depth--;
    // A partly filled value from a failed parse is withheld here; its memory stays listed in
    // blocks.
    return r->error ? nullptr : v;
}

ObjectReader* ObjectReader_open(const uint8_t* bytes, size_t length, StreamValue** root, StreamError* error)
{
    *root = nullptr;
    ObjectReader* r = new ObjectReader;
    r->bytes = bytes;
    // A null buffer counts as empty and fails the header test before memcmp touches it.
    r->length = bytes ? length : 0;
    r->handles.reserve(256);
    r->blocks.reserve(256);
    r->classes.reserve(32);
    static const uint8_t header[4] = {0xAC, 0xED, 0x00, 0x05};
    if (r->length < 4 || memcmp(bytes, header, 4) != 0) {
        fail(r, 0, "not an object stream (bad header)");
    } else {
        r->pos = 4;
        StreamValue* v = readContent(r);
        // A null root without a fault is turned into one here, which is what keeps v->kind in the
        // next test from being read through null.
        if (!r->error && !v) fail(r, 4, "root is null");
        if (!r->error && v->kind != StreamKind_object)
            fail(r, 4, "root is %s, not an object", v->kind == StreamKind_array ? "an array" : "a string");
        if (!r->error) {
            *root = v;
            return r;
        }
    }
    if (error) {
        // The text lives inside the reader, so it is copied out before the reader is freed.
        error->offset = r->errorOffset;
        snprintf(error->text, sizeof error->text, "%s", r->errorText);
    }
    ObjectReader_free(r);
    return nullptr;
}

// Ends the life of everything parsed: the root, its texts and descriptors, and names returned by
// the two class checks below.
void ObjectReader_free(ObjectReader* r)
{
    if (!r) return;
    for (void* p : r->blocks) free(p);
    delete r;
}

static bool named(const char* name, const char* want)
{
    return strcmp(name ? name : "", want ? want : "") == 0;
}

// Looks at every descriptor registered while parsing, including those met only inside dropped
// annotations. A null result means all are listed; otherwise the name belongs to the reader.
const char* ObjectReader_firstUnlistedClass(const ObjectReader* r, const char* const* names, int count)
{
    if (!r) return nullptr;
    for (const ClassDesc* d : r->classes) {
        bool known = false;
        for (int k = 0; k < count && !known; k++) known = named(d->name, names[k]);
        if (!known) return d->name ? d->name : "";
    }
    return nullptr;
}

const char* ObjectReader_firstVersionMismatch(const ObjectReader* r, const char* const* names, const int64_t* uids,
                                              int count)
{
    if (!r) return nullptr;
    for (const ClassDesc* d : r->classes) {
        for (int k = 0; k < count; k++) {
            if (named(d->name, names[k])) {
                if (d->serialVersionUID != uids[k]) return d->name;
                // Only the first entry with a matching name decides. Classes that aren't listed at
                // all are passed over here and are left to ObjectReader_firstUnlistedClass.
                break;
            }
        }
    }
    return nullptr;
}

// Compares the value's own class only; an instance of a subclass doesn't match its superclass's
// name.
bool StreamValue_isClass(const StreamValue* v, const char* name)
{
    return v && v->classDesc && named(v->classDesc->name, name);
}

const FieldValue* StreamValue_findFieldWith(const StreamValue* v, const char* className, const char* fieldName,
                                            ClassFieldIndex index, void* context)
{
    if (!v || v->kind != StreamKind_object || !v->classDesc) return nullptr;
    // Slots run from the topmost class down; the walk goes upward, so count from the end.
    int end = v->fieldCount;
    int classes = 0;
    for (const ClassDesc* c = v->classDesc; c && classes < ObjectStream_maxChain; c = c->superclass, classes++) {
        // For Sub (2 fields) over Base (3 fields), end starts at 5: Sub begins at 3, then Base at
        // 0, so field 1 of Sub is slot 4.
        int begin = end - c->fieldCount;
        // The slot count was fixed when the object was read, while its class may have gained a
        // superclass afterwards, if the object was nested in that descriptor. The walk then stops
        // before a negative index.
        if (begin < 0) return nullptr;
        if (c->fieldCount > 0 && (!className || named(c->name, className))) {
            // A miss moves on to the superclass, so without a className the field nearest the
            // object's own class hides one of the same name higher up.
            int i = index(context, c, fieldName);
            if (i >= 0 && i < c->fieldCount) return &v->fields[begin + i];
        }
        end = begin;
    }
    return nullptr;
}

// The first of the class's fields of that name, by a walk through them.
static int scanFields(void*, const ClassDesc* c, const char* fieldName)
{
    for (int i = 0; i < c->fieldCount; i++)
        if (named(c->fields[i].name, fieldName)) return i;
    return -1;
}

const FieldValue* StreamValue_findField(const StreamValue* v, const char* className, const char* fieldName)
{
    return StreamValue_findFieldWith(v, className, fieldName, scanFields, nullptr);
}

// Returns 0 for an absent field as well as for a stored zero; StreamValue_findField tells them
// apart. A float or double field also gives 0, since only its floating member is filled.
int64_t StreamValue_getLong(const StreamValue* v, const char* className, const char* fieldName)
{
    const FieldValue* f = StreamValue_findField(v, className, fieldName);
    return f ? f->integer : 0;
}

// Integer fields give 0 here, because no conversion from the integer member takes place.
float StreamValue_getFloat(const StreamValue* v, const char* className, const char* fieldName)
{
    const FieldValue* f = StreamValue_findField(v, className, fieldName);
    return f ? (float)f->floating : 0.0f;
}

double StreamValue_getDouble(const StreamValue* v, const char* className, const char* fieldName)
{
    const FieldValue* f = StreamValue_findField(v, className, fieldName);
    return f ? f->floating : 0.0;
}

// Null can mean an absent field, a primitive field or a stored null. The returned value still
// belongs to the reader.
StreamValue* StreamValue_getObject(const StreamValue* v, const char* className, const char* fieldName)
{
    const FieldValue* f = StreamValue_findField(v, className, fieldName);
    return f ? f->reference : nullptr;
}

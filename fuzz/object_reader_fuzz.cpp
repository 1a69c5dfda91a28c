// Fuzz target: the object stream reader, its queries and the stream dumper on any bytes.
#include <cstdio>
#include <cstring>

#include "object_dump.h"
#include "persist/object_stream.h"

static const char* const knownNames[] = {"java.util.ArrayList", "java.util.Random", "[B", "[I",
                                         "com.vellor.stonewick.level.Level"};
static const int64_t knownUids[] = {0x7881D21D99C7619D, 0x363296344BF00A53, 0, 0, 0};

// Asks every object for a few of its own fields, by class and without; each answer must be
// one of its slots.
static void query(const StreamValue* v)
{
    StreamValue_isClass(v, "java.util.ArrayList");
    StreamValue_getLong(v, nullptr, "size");
    StreamValue_getFloat(v, "java.util.Random", "seed");
    if (v->kind != StreamKind_object) return;
    int classes = 0;
    for (const ClassDesc* c = v->classDesc; c && classes < ObjectStream_maxChain; c = c->superclass, classes++) {
        for (int i = 0; i < c->fieldCount && i < 4; i++) {
            for (const char* cls : {(const char*)nullptr, c->name}) {
                const FieldValue* f = StreamValue_findField(v, cls, c->fields[i].name);
                if (!f || f < v->fields || f >= v->fields + v->fieldCount) __builtin_trap();
                StreamValue_getDouble(v, cls, c->fields[i].name);
                StreamValue_getObject(v, cls, c->fields[i].name);
            }
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FILE* sink = fopen("/dev/null", "w");
    StreamValue* root = nullptr;
    ObjectReader* r = ObjectReader_open(data, size, &root);
    if (r) {
        ObjectReader_firstUnlistedClass(r, knownNames, 5);
        ObjectReader_firstVersionMismatch(r, knownNames, knownUids, 5);
        for (const ReaderHandle& h : r->handles)
            if (h.value) query(h.value);
        DumpOptions all;
        all.allElements = true;
        ObjectDump_printGraph(sink, r, root, all);
        ObjectReader_free(r);
    } else if (root) {
        __builtin_trap();
    }
    // The dumper's level-file framing.
    if (size >= 4 && memcmp(data, "\x27\x1B\xB7\x88", 4) == 0)
        ObjectDump_dumpContent(data, size, "fuzz", sink, sink, {});
    return 0;
}

// Stream dumper: class descriptors once each, then the object graph from the root, every
// value printed in full where first met and as its handle ("-> @N") afterwards.
#include "object_dump.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <zlib.h>

// Turns file content into an indented text listing. ObjectDump_dumpContent skips the level header
// if there is one, has ObjectReader_open parse the stream, and only then prints, so a stream that
// fails to parse leaves nothing on out. ObjectDump_printGraph lists the classes and starts
// printValue at the root; from there printValue, printArray and printObject call each other down
// the graph. They share one Dumper, whose shown flags decide between the full form and the short
// reference.
static const uint8_t levelMagic[4] = {0x27, 0x1B, 0xB7, 0x88};
static const size_t primitiveShown = 32;  // array elements printed unless --all
static const size_t referenceShown = 64;
static const size_t textShown = 200;  // string bytes printed

struct Dumper {
    FILE* out;
    DumpOptions options;
    // Sized once from the reader's handle count. A handle outside that range counts as already
    // printed, so printValue gives it the short form.
    std::vector<bool> shown;  // by handle: printed in full already
};

static void indent(Dumper* d, int depth)
{
    for (int i = 0; i < depth; i++) fputs("  ", d->out);
}

// The limit counts source bytes, not characters written: a 250-byte string shows its first 200
// bytes and then "... (250 bytes)". Bytes outside printable ASCII are escaped, so a newline in the
// text appears as \x0A and cannot break the listing's line structure.
static void printText(FILE* out, const char* text, uint64_t length)
{
    fputc('"', out);
    uint64_t n = length < textShown ? length : textShown;
    for (uint64_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)text[i];
        if (c == '"' || c == '\\') fprintf(out, "\\%c", c);
        else if (c >= 0x20 && c < 0x7F) fputc(c, out);
        else fprintf(out, "\\x%02X", c);
    }
    fputc('"', out);
    if (n < length) fprintf(out, "... (%" PRIu64 " bytes)", length);
}

// Shortest text that reads back as the same float or double.
static void printFloat(FILE* out, double v, bool single)
{
    char buf[40];
    // Tries more digits until the text reads back equal. The float 0.1 widens to 0.10000000149...,
    // yet "0.1" at precision 6 already converts back to the same float. 9 digits are enough for
    // any finite float and 17 for any finite double; a NaN equals nothing, so it runs through all
    // precisions and prints from the last.
    for (int precision = single ? 6 : 15; precision <= (single ? 9 : 17); precision++) {
        snprintf(buf, sizeof buf, "%.*g", precision, v);
        double back = strtod(buf, nullptr);
        if (single ? (float)back == (float)v : back == v) break;
    }
    fputs(buf, out);
}

// Only F and D look at floating; the other codes use integer. A 'C' value therefore prints as a
// number, not as a character.
static void printPrimitive(FILE* out, char code, int64_t integer, double floating)
{
    switch (code) {
    case 'Z': fputs(integer ? "true" : "false", out); break;
    case 'F': printFloat(out, floating, true); break;
    case 'D': printFloat(out, floating, false); break;
    default: fprintf(out, "%" PRId64, integer); break;
    }
}

static const char* className(const ClassDesc* c)
{
    return c && c->name ? c->name : "(no class)";
}

static void printValue(Dumper* d, const StreamValue* v, int depth);

static const char* plural(long long n)
{
    return n == 1 ? "" : "s";
}

// Handles three storage forms: bytes, references, or 64-bit elements. A byte array prints only its
// length and checksum, even with --all.
static void printArray(Dumper* d, const StreamValue* v, int depth)
{
    const char* name = className(v->classDesc);
    fprintf(d->out, "@%d array %s", v->handle, name);
    if (v->bytes) {
        uLong crc = crc32(0L, Z_NULL, 0);
        crc = crc32(crc, v->bytes, (uInt)v->length);
        fprintf(d->out, " (%d byte%s) crc32 0x%08lX\n", v->length, plural(v->length), (unsigned long)crc);
        return;
    }
    size_t n = (size_t)v->length;
    if (v->references) {
        fprintf(d->out, " (%d element%s)\n", v->length, plural(v->length));
        size_t shown = d->options.allElements || n <= referenceShown ? n : referenceShown;
        for (size_t i = 0; i < shown; i++) {
            indent(d, depth + 1);
            fprintf(d->out, "[%zu] = ", i);
            printValue(d, v->references[i], depth + 1);
        }
        if (shown < n) {
            indent(d, depth + 1);
            fprintf(d->out, "... %zu more elements\n", n - shown);
        }
        return;
    }
    // The second character of an array class name is its element code: "[I" gives I. A shorter
    // name falls back to J, and "(no class)" gives n, which printPrimitive also prints as a plain
    // integer.
    char code = name[0] && name[1] ? name[1] : 'J';
    fprintf(d->out, " (%d element%s) {", v->length, plural(v->length));
    size_t shown = d->options.allElements || n <= primitiveShown ? n : primitiveShown;
    for (size_t i = 0; i < shown && v->elements; i++) {
        if (i) fputs(", ", d->out);
        int64_t e = v->elements[i];
        double f = 0;
        // The same 64 bits are taken both as an integer and as a double, and printPrimitive picks
        // one by code. An F element must therefore be stored widened to double, not as 32 float
        // bits.
        memcpy(&f, &e, sizeof f);
        printPrimitive(d->out, code, e, f);
    }
    if (shown < n) fprintf(d->out, ", ... %zu more", n - shown);
    fputs("}\n", d->out);
}

static void printObject(Dumper* d, const StreamValue* v, int depth)
{
    fprintf(d->out, "@%d object %s\n", v->handle, className(v->classDesc));
    const ClassDesc* chain[ObjectStream_maxChain];
    int classes = 0;
    // Collects the classes from the object's own class upwards, stopping at the array's capacity.
    for (const ClassDesc* c = v->classDesc; c && classes < ObjectStream_maxChain; c = c->superclass)
        chain[classes++] = c;
    int slot = 0;
    // Walks the chain backwards because v->fields is one flat list with the topmost class first.
    // slot carries on across classes: with two fields in the superclass and three in the subclass,
    // they take slots 0 to 1 and 2 to 4. The check against v->fieldCount keeps a longer class
    // description from reading past the values.
    for (int k = classes - 1; k >= 0; k--) {
        const ClassDesc* c = chain[k];
        if (classes > 1) {
            indent(d, depth + 1);
            fprintf(d->out, "-- %s\n", className(c));
        }
        for (int i = 0; i < c->fieldCount && slot < v->fieldCount; i++, slot++) {
            const FieldValue& f = v->fields[slot];
            indent(d, depth + 1);
            fprintf(d->out, "%s = ", c->fields[i].name ? c->fields[i].name : "");
            // printValue ends the line itself, so only the primitive branch adds a newline.
            if (f.typeCode == 'L' || f.typeCode == '[') {
                printValue(d, f.reference, depth + 1);
            } else {
                printPrimitive(d->out, f.typeCode, f.integer, f.floating);
                fputc('\n', d->out);
            }
        }
    }
    if (v->annotationCount > 0) {
        indent(d, depth + 1);
        fprintf(d->out, "custom data (%d value%s):\n", v->annotationCount, plural(v->annotationCount));
        for (int i = 0; i < v->annotationCount; i++) {
            indent(d, depth + 2);
            fprintf(d->out, "[%d] = ", i);
            printValue(d, v->annotations[i], depth + 2);
        }
    }
}

// Prints v after the text already on the line, ending the line.
static void printValue(Dumper* d, const StreamValue* v, int depth)
{
    if (!v) {
        fputs("null\n", d->out);
        return;
    }
    bool first = v->handle >= 0 && (size_t)v->handle < d->shown.size() && !d->shown[(size_t)v->handle];
    // Nesting is bounded by the reader; the second test only guards the printer's own stack.
    if (!first || depth > 4 * ObjectStream_maxDepth) {
        fprintf(d->out, "-> @%d", v->handle);
        // A repeated string shows its text again beside the handle, so the reader need not look it
        // up; other values show their class name.
        if (v->kind == StreamKind_string) {
            fputc(' ', d->out);
            printText(d->out, v->text, v->textLength);
        } else {
            fprintf(d->out, " %s", className(v->classDesc));
        }
        fputc('\n', d->out);
        return;
    }
    // Must be set before descending: an object that refers back to itself then prints as a
    // reference instead of recursing without end.
    d->shown[(size_t)v->handle] = true;
    if (v->kind == StreamKind_string) {
        fprintf(d->out, "@%d ", v->handle);
        printText(d->out, v->text, v->textLength);
        fputc('\n', d->out);
    } else if (v->kind == StreamKind_array) {
        printArray(d, v, depth);
    } else {
        printObject(d, v, depth);
    }
}

// sep also records whether a parenthesis was opened: it turns into a comma after the first named
// flag, and only then is the closing one printed. Bits without a name here show up only in the hex
// value.
static void printFlags(FILE* out, uint8_t flags)
{
    fprintf(out, "flags 0x%02X", flags);
    const char* sep = " (";
    if (flags & SC_SERIALIZABLE) {
        fprintf(out, "%sserializable", sep);
        sep = ", ";
    }
    if (flags & SC_WRITE_METHOD) {
        fprintf(out, "%scustom data", sep);
        sep = ", ";
    }
    if (sep[0] == ',') fputc(')', out);
}

void ObjectDump_printGraph(FILE* out, const ObjectReader* r, const StreamValue* root, const DumpOptions& options)
{
    Dumper d{out, options, std::vector<bool>(r->handles.size(), false)};
    fprintf(out, "class descriptors (%zu):\n", r->classes.size());
    for (const ClassDesc* c : r->classes) {
        fprintf(out, "  @%d class %s\n", c->handle, className(c));
        // The cast to unsigned makes a negative value print as its two's complement bits, so -1
        // gives sixteen F digits.
        fprintf(out, "    serialVersionUID 0x%016" PRIX64 ", ", (uint64_t)c->serialVersionUID);
        printFlags(out, c->flags);
        fprintf(out, ", %d field%s\n", c->fieldCount, plural(c->fieldCount));
        for (int i = 0; i < c->fieldCount; i++) {
            const FieldDesc& f = c->fields[i];
            fprintf(out, "    %c %s", f.typeCode, f.name ? f.name : "");
            if (f.className && f.className[0]) fprintf(out, " %s", f.className);
            fputc('\n', out);
        }
        if (c->superclass) fprintf(out, "    superclass @%d %s\n", c->superclass->handle, className(c->superclass));
        else fputs("    superclass none\n", out);
    }
    fputs("root: ", out);
    printValue(&d, root, 0);
}

// Returns 1 so that a caller can report and leave in a single return statement.
static int fault(FILE* err, const char* label, const char* what, size_t offset)
{
    fprintf(err, "%s: %s at byte %zu\n", label, what, offset);
    return 1;
}

int ObjectDump_dumpContent(const uint8_t* bytes, size_t length, const char* label, FILE* out, FILE* err,
                           const DumpOptions& options)
{
    size_t start = 0;
    // Without the magic the content is taken as a bare stream from byte 0; with it, the stream
    // begins after the four magic bytes and the version byte.
    if (length >= 4 && memcmp(bytes, levelMagic, 4) == 0) {
        if (length < 5) return fault(err, label, "level file without a version byte", 4);
        if (bytes[4] != 2) {
            char what[64];
            snprintf(what, sizeof what, "level file version %d holds no object stream", bytes[4]);
            return fault(err, label, what, 4);
        }
        start = 5;
    }
    StreamValue* root = nullptr;
    StreamError e = {};
    ObjectReader* r = ObjectReader_open(bytes + start, length - start, &root, &e);
    // The reader counts from the start of the slice it was given, so start is added to make
    // offsets count from the start of the content. A fault at stream offset 10 in a level file is
    // reported at byte 15.
    if (!r) return fault(err, label, e.text, start + e.offset);
    if (start) fprintf(out, "level file: magic 0x271BB788, version 2, stream at byte 5\n");
    fprintf(out, "object stream: root ends at byte %zu, %zu handles\n", start + r->pos, r->handles.size());
    ObjectDump_printGraph(out, r, root, options);
    if (r->pos < r->length) fprintf(out, "%zu bytes after the root ignored\n", r->length - r->pos);
    ObjectReader_free(r);
    return 0;
}

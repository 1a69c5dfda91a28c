/*
 * Checks the object stream reader against hand-made bytes and the writer's output, and the writer
 * against hand-made bytes. Bytes assembles streams token by token, open passes them to the reader,
 * and the tests then inspect the returned value graph or the reported fault. Handles are numbered
 * from 0 in the order in which descriptors, strings, objects and arrays appear, so inserting a
 * token can change what later references mean. Values reached from a root are used only until
 * their reader is freed. The last tests read back whole sample levels and every seed stream.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "persist/object_stream.h"
#include "seed_streams.h"

// Sixteen bytes hold the prefix, the longest int with its sign (11 characters) and the terminator.
static std::string numbered(char prefix, int n)
{
    char buf[16];
    snprintf(buf, sizeof buf, "%c%d", prefix, n);
    return buf;
}

// Builds raw stream bytes; at() marks the offset where a case's fault lies.
struct Bytes {
    // A builder starts with a valid header: the magic number 0xACED and version 5. Offsets in mark
    // therefore include these four bytes, as do the reader's.
    std::vector<uint8_t> v{0xAC, 0xED, 0x00, 0x05};
    size_t mark = 0;
    // Keeps only the low eight bits, so tags, characters, flags and small counts all go through
    // here. Like the other builders it returns the object itself for chaining.
    Bytes& u8(int x)
    {
        v.push_back((uint8_t)x);
        return *this;
    }
    // Writes the low n bytes of x, highest first, as the stream format requires. For be(0x0102, 2)
    // the shifts are 8 and 0, giving 01 and then 02.
    Bytes& be(uint64_t x, int n)
    {
        for (int i = n - 1; i >= 0; i--) u8((int)(x >> (8 * i)));
        return *this;
    }
    Bytes& u16(int x) { return be((uint64_t)x, 2); }
    Bytes& u32(uint32_t x) { return be(x, 4); }
    Bytes& text(const std::string& s)
    {
        for (char c : s) u8(c);
        return *this;
    }
    // A two-byte length and then the characters. The names used here are plain ASCII, so the
    // character count equals the encoded byte count.
    Bytes& utf(const std::string& s) { return u16((int)s.size()).text(s); }
    // Handles on the wire start at 0x7E0000, so ref(3) writes the tag and then 00 7E 00 03. Tests
    // can use small numbers throughout.
    Bytes& ref(uint32_t handle) { return u8(TC_REFERENCE).u32(0x7E0000 + handle); }
    // Marks the position of the next byte to be written. A later call replaces the mark.
    Bytes& at()
    {
        mark = v.size();
        return *this;
    }
    // A new class descriptor with primitive fields ("IJ" -> fields f0 f1), no superclass.
    Bytes& cls(const std::string& name, const std::string& codes, int flags = SC_SERIALIZABLE)
    {
        // The eight zero bytes are the serialVersionUID. Primitive fields carry no signature
        // string, so the whole descriptor takes a single handle. Type codes are written unchecked,
        // which lets a case pass a bad one such as X.
        u8(TC_CLASSDESC).utf(name).be(0, 8).u8(flags).u16((int)codes.size());
        for (size_t i = 0; i < codes.size(); i++) u8(codes[i]).utf(numbered('f', (int)i));
        return u8(TC_ENDBLOCKDATA).u8(TC_NULL);
    }
    // A new class "R" with one object field "x" (signature string takes handle 1): handles
    // 0 the class, 1 the signature, 2 the object; then the field's value follows.
    Bytes& holder()
    {
        u8(TC_OBJECT).u8(TC_CLASSDESC).utf("R").be(0, 8).u8(SC_SERIALIZABLE).u16(1);
        // Any new string, class or array class written as the field's value therefore takes handle
        // 3.
        u8('L').utf("x").u8(TC_STRING).utf("LX;");
        return u8(TC_ENDBLOCKDATA).u8(TC_NULL);
    }
};

// The fault report is optional, so tests that expect success leave it out.
static ObjectReader* open(const std::vector<uint8_t>& bytes, StreamValue** root, StreamError* e = nullptr)
{
    return ObjectReader_open(bytes.data(), bytes.size(), root, e);
}

TEST(ObjectStream, MalformedStreamsFailWithReasonAndOffset)
{
    // A row's build function extends a fresh Bytes and leaves mark at the offset where the reader
    // must report the fault.
    struct Case {
        const char* name;
        std::function<void(Bytes&)> build;
        const char* reason;
    };
    // Many rows begin with holder(), which uses handles 0 to 2 and leaves the reader waiting for
    // the value of x. The at() call sits where the fault is reported, which differs by kind: the
    // tag for an unknown tag or an overlong string, the length for an overlong array, the end of
    // the bytes for a truncated stream.
    const Case cases[] = {
        {"header only", [](Bytes& b) { b.at(); }, "unexpected end of stream"},
        {"bad version",
         [](Bytes& b) {
             // Changes the last header byte from version 5 to 6. A header fault is reported at
             // offset 0, whichever header byte is wrong.
             b.v[3] = 6;
             b.u8(TC_OBJECT).u8(TC_NULL);
             b.mark = 0;
         },
         "bad header"},
        {"short header",
         [](Bytes& b) {
             // Only the magic number is left, so the header itself is incomplete.
             b.v.resize(2);
             b.mark = 0;
         },
         "bad header"},
        {"null root", [](Bytes& b) { b.at().u8(TC_NULL); }, "root is null"},
        {"string root", [](Bytes& b) { b.at().u8(TC_STRING).utf("x"); }, "root is a string"},
        {"array root", [](Bytes& b) { b.at().u8(TC_ARRAY).cls("[I", "").u32(0); }, "root is an array"},
        {"handle one past the last", [](Bytes& b) { b.holder().at().ref(3); }, "handle 3 out of range"},
        {"handle below the base", [](Bytes& b) { b.holder().at().u8(TC_REFERENCE).u32(5); }, "out of range"},
        {"descriptor named as a value", [](Bytes& b) { b.holder().at().ref(0); },
         "class descriptor where a value is expected"},
        {"value named as a descriptor", [](Bytes& b) { b.holder().u8(TC_OBJECT).at().ref(2); },
         "value where a class descriptor is expected"},
        {"new descriptor as a value", [](Bytes& b) { b.holder().at().cls("Y", ""); },
         "class descriptor where a value is expected"},
        {"TC_CLASS", [](Bytes& b) { b.holder().at().u8(TC_CLASS); }, "unexpected TC_CLASS"},
        {"TC_EXCEPTION", [](Bytes& b) { b.holder().at().u8(TC_EXCEPTION); }, "unexpected TC_EXCEPTION"},
        {"TC_PROXYCLASSDESC", [](Bytes& b) { b.holder().at().u8(TC_PROXYCLASSDESC); }, "TC_PROXYCLASSDESC"},
        {"TC_ENUM", [](Bytes& b) { b.holder().at().u8(TC_ENUM); }, "unexpected TC_ENUM"},
        {"block data as a value", [](Bytes& b) { b.holder().at().u8(TC_BLOCKDATA).u8(0); }, "TC_BLOCKDATA"},
        {"unknown tag", [](Bytes& b) { b.holder().at().u8(0x41); }, "unknown tag 0x41"},
        {"tag in descriptor position", [](Bytes& b) { b.u8(TC_OBJECT).at().u8(TC_STRING); },
         "tag 0x74 where a class descriptor is expected"},
        {"string past the end", [](Bytes& b) { b.holder().at().u8(TC_STRING).u16(16).text("ab"); },
         "string of 16 bytes runs past the end"},
        {"long string past the end", [](Bytes& b) { b.holder().at().u8(TC_LONGSTRING).be(~0ull, 8).text("ab"); },
         "runs past the end"},
        {"byte array past the end", [](Bytes& b) { b.holder().u8(TC_ARRAY).cls("[B", "").at().u32(16).text("ab"); },
         "byte array of 16 bytes runs past the end"},
        {"negative array length", [](Bytes& b) { b.holder().u8(TC_ARRAY).cls("[I", "").at().u32(0xFFFFFFFF); },
         "array length -1 out of range"},
        {"array longer than the input", [](Bytes& b) { b.holder().u8(TC_ARRAY).cls("[I", "").at().u32(0x7FFFFFFF); },
         "out of range"},
        {"array longer than the bytes left",  // within the input's length, beyond what is left
         [](Bytes& b) { b.holder().u8(TC_ARRAY).cls("[J", "").at().u32(8).text(std::string(56, '\0')); },
         "array of 8 elements runs past the end"},
        {"reference array longer than the bytes left",
         [](Bytes& b) { b.holder().u8(TC_ARRAY).cls("[LX;", "").at().u32(30).text(std::string(20, TC_NULL)); },
         "array of 30 elements runs past the end"},
        {"array without class", [](Bytes& b) { b.holder().at().u8(TC_ARRAY).u8(TC_NULL).u32(0); },
         "array without a class name"},
        {"array of unknown type", [](Bytes& b) { b.holder().at().u8(TC_ARRAY).cls("[X", "").u32(1).u8(0); },
         "unknown element type 0x58"},
        {"unknown field code", [](Bytes& b) { b.u8(TC_OBJECT).cls("C", "X").at().u8(0); },
         "unknown field type code 0x58"},
        {"truncated long field", [](Bytes& b) { b.u8(TC_OBJECT).cls("C", "IJ").u32(1).u16(0).at(); },
         "unexpected end of stream"},
        {"more fields than bytes",
         [](Bytes& b) { b.u8(TC_OBJECT).u8(TC_CLASSDESC).utf("C").be(0, 8).u8(SC_SERIALIZABLE).at().u16(0xFFFF); },
         "65535 fields run past the end"},
        {"object with more fields than bytes",
         [](Bytes& b) {
             // R { L x, L y }; x is a new P with 40 byte fields, y a second P with 3 bytes left.
             b.u8(TC_OBJECT).u8(TC_CLASSDESC).utf("R").be(0, 8).u8(SC_SERIALIZABLE).u16(2);
             // Both fields have the type LP; and the second names the first one's signature
             // string, handle 1, instead of repeating it.
             b.u8('L').utf("x").u8(TC_STRING).utf("LP;").u8('L').utf("y").ref(1).u8(TC_ENDBLOCKDATA).u8(TC_NULL);
             // Class P takes handle 3, after R, the signature and the root object. Its first
             // object gets all 40 of its bytes and is valid.
             b.u8(TC_OBJECT).cls("P", std::string(40, 'B')).text(std::string(40, '\1'));
             // The second P reuses the class by handle 3. It needs at least 40 bytes and has 3, so
             // it is refused at the start of its data, not at its fourth field.
             b.u8(TC_OBJECT).ref(3).at().text("abc");
         },
         "object of 40 fields runs past the end"},
        {"custom data past the end",
         [](Bytes& b) { b.u8(TC_OBJECT).cls("C", "", 0x03).at().u8(TC_BLOCKDATA).u8(5).u8(1); },
         "block data of 5 bytes runs past the end"},
        {"custom data without end", [](Bytes& b) { b.u8(TC_OBJECT).cls("C", "", 0x03).at(); },
         "unexpected end of stream"},
        {"class that is its own superclass",
         [](Bytes& b) {
             // A already holds handle 0 when its superclass is read, so the reference names A
             // itself. Following such a chain would never end, and the limit on its length is what
             // stops it.
             b.u8(TC_OBJECT).at().u8(TC_CLASSDESC).utf("A").be(0, 8).u8(2).u16(0).u8(TC_ENDBLOCKDATA).ref(0);
         },
         "class chain deeper than 32 classes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b;
        c.build(b);
        // Starts as a non-null pointer that is never followed, so the null check below proves that
        // a failed open writes to it.
        StreamValue* root = (StreamValue*)&b;  // must be cleared
        StreamError e = {};
        EXPECT_EQ(open(b.v, &root, &e), nullptr);
        EXPECT_EQ(root, nullptr);
        // The reason may be any part of the message, so rows quote only what matters, while the
        // offset below must match exactly.
        EXPECT_NE(std::string(e.text).find(c.reason), std::string::npos) << e.text;
        EXPECT_EQ(e.offset, b.mark);
    }
}

// A chain of n new classes C0 (the object's) up to C(n-1).
static Bytes chainOf(int n)
{
    // Each class has one byte field v, and its superclass descriptor follows directly after its
    // end marker. The null after the loop ends the chain above the topmost class.
    Bytes b;
    b.u8(TC_OBJECT);
    for (int i = 0; i < n; i++)
        b.u8(TC_CLASSDESC).utf(numbered('C', i)).be(0, 8).u8(2).u16(1).u8('B').utf("v").u8(TC_ENDBLOCKDATA);
    b.u8(TC_NULL);
    // Field data runs from the topmost class down to the object's own. With n = 32 the first byte
    // is 31 and belongs to C31, the last is 0 and belongs to C0, so each Ci holds i.
    for (int i = 0; i < n; i++) b.u8(n - 1 - i);  // topmost class's field first
    return b;
}

// Arrays of arrays nested n deep in the root's one field.
static Bytes nestedArrays(int n)
{
    Bytes b;
    b.holder().u8(TC_ARRAY).cls("[[I", "").u32(1);  // the array class takes handle 3
    // Every array has length 1 and its element is the next array. For n = 3, two arrays follow the
    // first by reference to its class, and the innermost element is the null written after the
    // loop.
    for (int i = 1; i < n; i++) b.u8(TC_ARRAY).ref(3).u32(1);
    b.u8(TC_NULL);
    return b;
}

TEST(ObjectStream, DepthAndChainBounds)
{
    StreamValue* root;
    StreamError e;
    // 32 classes are read, the topmost's field first; 33 are refused.
    ObjectReader* r = open(chainOf(32).v, &root);
    ASSERT_NE(r, nullptr);
    // One field per class, so the count covers the inherited fields as well.
    EXPECT_EQ(root->fieldCount, 32);
    EXPECT_EQ(StreamValue_getLong(root, "C0", "v"), 0);
    EXPECT_EQ(StreamValue_getLong(root, "C31", "v"), 31);
    ObjectReader_free(r);
    EXPECT_EQ(open(chainOf(33).v, &root, &e), nullptr);
    EXPECT_STREQ(e.text, "class chain deeper than 32 classes");

    // The root and the innermost array's descriptor and element take two levels beside the
    // arrays: maxDepth - 2 nested arrays fit, one more is refused.
    r = open(nestedArrays(ObjectStream_maxDepth - 2).v, &root);
    ASSERT_NE(r, nullptr);
    ObjectReader_free(r);
    EXPECT_EQ(open(nestedArrays(ObjectStream_maxDepth - 1).v, &root, &e), nullptr);
    EXPECT_NE(std::string(e.text).find("nesting deeper than"), std::string::npos);
    // Far deeper hostile nesting stops at the bound instead of exhausting the stack.
    EXPECT_EQ(open(nestedArrays(1000000).v, &root, &e), nullptr);
}

TEST(ObjectStream, WriterSharesStringsAndDescriptors)
{
    static const FieldDesc topFields[] = {{'L', "s", "Ljava/lang/String;"}};
    // All eight bytes of the version differ, so a wrong byte order would show in the comparison.
    static const ClassDesc top = {"Top", 0x0102030405060708, SC_SERIALIZABLE, 1, topFields, nullptr};
    // The same signature as in Top, so the writer can refer to the string it has already written.
    static const FieldDesc subFields[] = {{'L', "t", "Ljava/lang/String;"}};
    static const ClassDesc sub = {"Sub", 9, SC_SERIALIZABLE, 1, subFields, &top};
    // Only the addresses of these variables matter: they stand for the identities of written
    // objects.
    static const int first = 0, second = 0, unknown = 0;

    ObjectWriter w;
    ObjectWriter_init(&w);
    ObjectWriter_writeNewObject(&w, &top, &first);
    ObjectWriter_writeString(&w, "hi");
    ObjectWriter_writeNewObject(&w, &sub, &second);
    // The same text again, now as the inherited field s of the second object. It must come out as
    // a reference to handle 3 and not as a new string.
    ObjectWriter_writeString(&w, "hi");
    ObjectWriter_writeString(&w, nullptr);
    EXPECT_TRUE(ObjectWriter_writeReference(&w, &first));
    // An unknown or null identity gives false and writes nothing: in the expected bytes below, the
    // reference to handle 2 is followed directly by the next object.
    EXPECT_FALSE(ObjectWriter_writeReference(&w, &unknown));
    EXPECT_FALSE(ObjectWriter_writeReference(&w, nullptr));
    // With a null identity the object still takes a handle, but no later reference can name it.
    ObjectWriter_writeNewObject(&w, &top, nullptr);
    ObjectWriter_writeNull(&w);

    Bytes want;
    want.u8(TC_OBJECT).u8(TC_CLASSDESC).utf("Top").be(0x0102030405060708, 8).u8(2).u16(1);
    want.u8('L').utf("s").u8(TC_STRING).utf("Ljava/lang/String;").u8(TC_ENDBLOCKDATA).u8(TC_NULL);  // 0, 1; object 2
    want.u8(TC_STRING).utf("hi");                                                                   // 3
    want.u8(TC_OBJECT).u8(TC_CLASSDESC).utf("Sub").be(9, 8).u8(2).u16(1).u8('L').utf("t").ref(1);   // 4
    want.u8(TC_ENDBLOCKDATA).ref(0);  // the chain ends with a reference to Top, not TC_NULL; object 5
    // The data of the Sub object: the inherited s comes first as the shared "hi", then its own t
    // as null.
    want.ref(3).u8(TC_NULL);
    want.ref(2);
    // The third object names Top by handle 0, and its field s is null.
    want.u8(TC_OBJECT).ref(0).u8(TC_NULL);
    EXPECT_EQ(w.bytes, want.v);
    // Top, its signature, the first object, "hi", Sub, the second object and the third object make
    // seven. Nulls and references take no handle.
    EXPECT_EQ(w.handleCount, 7u);

    ObjectWriter_free(&w);
}

TEST(ObjectStream, ResetsGarbageAndClasslessObjects)
{
    // R { L a, L b }: resets before the root and before each value keep the handle numbering,
    // so b's reference to handle 3 is a's string; bytes after the root are ignored.
    Bytes b;
    b.u8(TC_RESET).u8(TC_OBJECT).u8(TC_CLASSDESC).utf("R").be(0, 8).u8(2).u16(2);
    b.u8('L').utf("a").u8(TC_STRING).utf("LS;").u8('L').utf("b").ref(1).u8(TC_ENDBLOCKDATA).u8(TC_NULL);
    // The class, its signature and the root hold handles 0 to 2, so "shared" is 3. If a reset
    // restarted the numbering, the last reference would be out of range or name something else.
    b.u8(TC_RESET).u8(TC_STRING).utf("shared").u8(TC_RESET).u8(TC_RESET).ref(3);
    b.text("garbage after the root");
    StreamValue* root;
    ObjectReader* r = open(b.v, &root);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(root->handle, 2);
    StreamValue* a = StreamValue_getObject(root, "R", "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->handle, 3);
    // Comparing pointers shows that a reference yields the same value and not a copy.
    EXPECT_EQ(StreamValue_getObject(root, "R", "b"), a);
    // The second field's signature came as a reference and must still resolve to its text.
    EXPECT_STREQ(r->classes[0]->fields[1].className, "LS;");
    ObjectReader_free(r);

    // An object whose class is TC_NULL opens, with no class and no fields.
    Bytes none;
    none.u8(TC_OBJECT).u8(TC_NULL);
    r = open(none.v, &root);
    ASSERT_NE(r, nullptr);
    // The class pointer is null here, so code that walks a value's class must check it first. The
    // two queries below do this walk.
    EXPECT_EQ(root->classDesc, nullptr);
    EXPECT_EQ(root->fieldCount, 0);
    EXPECT_FALSE(StreamValue_isClass(root, ""));
    EXPECT_EQ(StreamValue_findField(root, nullptr, "x"), nullptr);
    ObjectReader_free(r);
}

TEST(ObjectStream, CustomDataKeepsValuesAndSkipsBlockData)
{
    // Chosen by position, so the order of the seed list matters. The check for class Bag below
    // notices if a different kind of seed has moved here.
    std::vector<uint8_t> bytes = SeedStreams_all()[2].bytes;  // "custom-data"
    StreamValue* root;
    ObjectReader* r = open(bytes, &root);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(StreamValue_isClass(root, "Bag"));
    EXPECT_EQ(StreamValue_getLong(root, "Base", "count"), 3);
    // With a null class name the field is looked up in whichever class of the chain declares it.
    StreamValue* tag = StreamValue_getObject(root, nullptr, "tag");
    ASSERT_NE(tag, nullptr);
    // Built from the stored length, so the comparison does not depend on a terminator.
    EXPECT_EQ(std::string(tag->text, tag->textLength), "long");  // a TC_LONGSTRING after a reset
    // Both classes' custom data in stream order; short and long block data skipped.
    ASSERT_EQ(root->annotationCount, 5);
    // The entries cover the kinds that must survive: a string, an object without custom data of
    // its own, a reference back to the object being read, a repeated reference to the first
    // string, and a null. The null keeps its place and counts towards the five.
    StreamValue** an = root->annotations;
    ASSERT_NE(an[0], nullptr);
    EXPECT_STREQ(an[0]->text, "in base");
    EXPECT_TRUE(StreamValue_isClass(an[1], "Base"));
    EXPECT_EQ(an[1]->annotationCount, 0);
    EXPECT_EQ(an[2], root);
    EXPECT_EQ(an[3], an[0]);
    EXPECT_EQ(an[4], nullptr);
    ObjectReader_free(r);
}

TEST(ObjectStream, FieldQueries)
{
    // Sub { I v, Z flag } extends Super { I v, I only }; flag stored as 2.
    Bytes b;
    // Both classes declare a field named v, so the queries below have to tell them apart by class.
    // The descriptors go from subclass to superclass, the field data the other way round.
    b.u8(TC_OBJECT).u8(TC_CLASSDESC).utf("Sub").be(0, 8).u8(2).u16(2).u8('I').utf("v").u8('Z').utf("flag");
    b.u8(TC_ENDBLOCKDATA).u8(TC_CLASSDESC).utf("Super").be(0, 8).u8(2).u16(2).u8('I').utf("v").u8('I').utf("only");
    b.u8(TC_ENDBLOCKDATA).u8(TC_NULL);
    b.u32(100).u32(200).u32(300).u8(2);  // Super's v, only; then Sub's v, flag
    StreamValue* root;
    ObjectReader* r = open(b.v, &root);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(StreamValue_getLong(root, nullptr, "v"), 300);  // the subclass's own field wins
    EXPECT_EQ(StreamValue_getLong(root, "Super", "v"), 100);
    EXPECT_EQ(StreamValue_getLong(root, nullptr, "only"), 200);
    // A named class limits the query to its own fields: only belongs to Super, so the answer is 0
    // even though the object holds 200.
    EXPECT_EQ(StreamValue_getLong(root, "Sub", "only"), 0);
    EXPECT_EQ(StreamValue_getLong(root, nullptr, "flag"), 1);  // any non-zero byte is true
    EXPECT_EQ(StreamValue_getLong(root, nullptr, "missing"), 0);
    EXPECT_EQ(StreamValue_getFloat(root, nullptr, "missing"), 0.0f);
    // A class name that is not in the chain behaves like a missing field.
    EXPECT_EQ(StreamValue_getDouble(root, "Nope", "v"), 0.0);
    EXPECT_EQ(StreamValue_getObject(root, nullptr, "missing"), nullptr);
    EXPECT_TRUE(StreamValue_isClass(root, "Sub"));
    // The test compares the object's own class and does not accept a superclass.
    EXPECT_FALSE(StreamValue_isClass(root, "Super"));
    EXPECT_FALSE(StreamValue_isClass(nullptr, "Sub"));
    // A null value is accepted and has no fields, so a lookup can follow a link that was not
    // there.
    EXPECT_EQ(StreamValue_findField(nullptr, nullptr, "v"), nullptr);

    // Class lists: reading order, unknown names and version mismatches.
    const char* both[] = {"Sub", "Super"};
    const char* onlySub[] = {"Sub"};
    // Null means that every class in the stream is on the list. Otherwise the name of the first
    // one missing comes back.
    EXPECT_EQ(ObjectReader_firstUnlistedClass(r, both, 2), nullptr);
    EXPECT_STREQ(ObjectReader_firstUnlistedClass(r, onlySub, 1), "Super");
    // Versions pair with names by index. Both classes were written with version 0, so expecting 7
    // for Super is the one mismatch.
    const int64_t right[] = {0, 0}, wrong[] = {0, 7};
    EXPECT_EQ(ObjectReader_firstVersionMismatch(r, both, right, 2), nullptr);
    EXPECT_STREQ(ObjectReader_firstVersionMismatch(r, both, wrong, 2), "Super");
    // With a count of 1 only Sub is compared, and the 7 in the second place is not reached.
    EXPECT_EQ(ObjectReader_firstVersionMismatch(r, onlySub, wrong, 1), nullptr);  // Super not listed
    // Freed here because r and root are reused for the next stream.
    ObjectReader_free(r);

    // Queries on a value that is no object answer 0 or none.
    Bytes s;
    // The field x of an R object now holds a string, a value without class or fields.
    s.holder().u8(TC_STRING).utf("text");
    r = open(s.v, &root);
    ASSERT_NE(r, nullptr);
    StreamValue* text = StreamValue_getObject(root, nullptr, "x");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(StreamValue_getFloat(text, nullptr, "x"), 0.0f);
    EXPECT_EQ(StreamValue_getObject(text, nullptr, "x"), nullptr);
    EXPECT_FALSE(StreamValue_isClass(text, "R"));
    ObjectReader_free(r);
}

// Checks one entity and the objects hanging from it. Inherited fields are found by passing a null
// class name. The links back to the level and from ai to its mob are compared as pointers, so they
// prove that the reader restored the cycles instead of making second copies.
static void expectMob(const StreamValue* v, const SampleMob& m, const SampleLevel& l, const StreamValue* level)
{
    EXPECT_EQ(StreamValue_getLong(v, nullptr, "onGround"), m.onGround);
    EXPECT_EQ(StreamValue_getFloat(v, nullptr, "x"), m.x);
    EXPECT_EQ(StreamValue_getFloat(v, nullptr, "y"), m.y);
    EXPECT_EQ(StreamValue_getFloat(v, nullptr, "z"), m.z);
    EXPECT_EQ(StreamValue_getFloat(v, nullptr, "xd"), m.xd);
    EXPECT_EQ(StreamValue_getFloat(v, nullptr, "yd"), m.yd);
    EXPECT_EQ(StreamValue_getFloat(v, nullptr, "zd"), m.zd);
    EXPECT_EQ(StreamValue_getFloat(v, nullptr, "yRot"), m.yRot);
    EXPECT_EQ(StreamValue_getObject(v, nullptr, "level"), level);
    const StreamValue* bb = StreamValue_getObject(v, nullptr, "bb");
    EXPECT_TRUE(StreamValue_isClass(bb, "com.vellor.stonewick.phys.AABB"));
    // The box is derived from the position: an x of 3.5 gives an x0 of 3.2. The comparison is
    // exact, so the box must have been computed with the same float constants and rounding.
    EXPECT_EQ(StreamValue_getFloat(bb, nullptr, "x0"), m.x - 0.3f);
    EXPECT_EQ(StreamValue_getFloat(bb, nullptr, "y1"), m.y + 0.18f);
    EXPECT_EQ(StreamValue_getFloat(bb, nullptr, "z1"), m.z + 0.3f);
    EXPECT_EQ(StreamValue_getLong(v, "com.vellor.stonewick.mob.Mob", "health"), m.health);
    const StreamValue* model = StreamValue_getObject(v, nullptr, "modelName");
    // A failed assertion here leaves only this helper. The calling test goes on with its next
    // check.
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->text, m.modelName);
    const StreamValue* ai = StreamValue_getObject(v, nullptr, "ai");
    EXPECT_EQ(StreamValue_getFloat(ai, nullptr, "runSpeed"), m.runSpeed);
    EXPECT_EQ(StreamValue_getObject(ai, nullptr, "mob"), v);
    const StreamValue* random = StreamValue_getObject(ai, nullptr, "random");
    EXPECT_TRUE(StreamValue_isClass(random, "java.util.Random"));
    EXPECT_EQ(StreamValue_getLong(random, nullptr, "haveNextNextGaussian"), m.haveNextNextGaussian);
    // Stored as a double, so it is read back with full precision and compared without tolerance.
    EXPECT_EQ(StreamValue_getDouble(random, nullptr, "nextNextGaussian"), m.nextNextGaussian);
    EXPECT_EQ(StreamValue_getLong(random, nullptr, "seed"), m.seed);
    (void)l;
}

TEST(ObjectStream, LevelGraphRoundTrip)
{
    // The sample is both the writer's input and the source of the expected values, so the checks
    // below stay valid if its numbers change.
    const SampleLevel l = SeedStreams_sampleLevel();
    const std::vector<uint8_t> bytes = SeedStreams_writeLevel(l);
    StreamValue* level;
    ObjectReader* r = open(bytes, &level);
    ASSERT_NE(r, nullptr);
    // The reader must stop exactly at the end: the writer leaves nothing behind the root.
    EXPECT_EQ(r->pos, bytes.size());
    ASSERT_TRUE(StreamValue_isClass(level, "com.vellor.stonewick.level.Level"));
    EXPECT_EQ(level->handle, 5);  // the descriptor and its four signature strings come first
    EXPECT_EQ(StreamValue_getLong(level, nullptr, "cloudColor"), l.cloudColor);
    EXPECT_EQ(StreamValue_getLong(level, nullptr, "createTime"), l.createTime);
    EXPECT_EQ(StreamValue_getLong(level, nullptr, "creativeMode"), l.creativeMode);
    EXPECT_EQ(StreamValue_getLong(level, nullptr, "width"), l.width);
    EXPECT_EQ(StreamValue_getLong(level, nullptr, "height"), l.height);
    EXPECT_EQ(StreamValue_getLong(level, nullptr, "depth"), l.depth);
    EXPECT_EQ(StreamValue_getFloat(level, nullptr, "rotSpawn"), l.rotSpawn);
    EXPECT_EQ(StreamValue_getLong(level, nullptr, "waterLevel"), l.waterLevel);
    EXPECT_EQ(StreamValue_getLong(level, nullptr, "xSpawn"), l.xSpawn);
    EXPECT_EQ(StreamValue_getLong(level, nullptr, "ySpawn"), l.ySpawn);
    EXPECT_EQ(StreamValue_getLong(level, nullptr, "zSpawn"), l.zSpawn);
    EXPECT_STREQ(StreamValue_getObject(level, nullptr, "name")->text, l.name);
    EXPECT_STREQ(StreamValue_getObject(level, nullptr, "creator")->text, l.creator);
    const StreamValue* blocks = StreamValue_getObject(level, nullptr, "blocks");
    ASSERT_NE(blocks, nullptr);
    // Has to hold before the next line, which reads as many bytes as the length says.
    ASSERT_EQ(blocks->length, (int32_t)l.blocks.size());
    EXPECT_EQ(std::vector<uint8_t>(blocks->bytes, blocks->bytes + blocks->length), l.blocks);

    const StreamValue* player = StreamValue_getObject(level, nullptr, "player");
    ASSERT_TRUE(StreamValue_isClass(player, "com.vellor.stonewick.player.Player"));
    expectMob(player, l.player, l, level);
    EXPECT_EQ(StreamValue_getLong(player, nullptr, "score"), l.score);
    EXPECT_EQ(StreamValue_getLong(player, nullptr, "userType"), l.userType);  // B sign-extends
    const StreamValue* inventory = StreamValue_getObject(player, nullptr, "inventory");
    EXPECT_EQ(StreamValue_getLong(inventory, nullptr, "selected"), l.selected);
    const StreamValue* slots = StreamValue_getObject(inventory, nullptr, "slots");
    ASSERT_NE(slots, nullptr);
    // Guards the loop below, which indexes nine elements.
    ASSERT_EQ(slots->length, 9);
    for (int i = 0; i < 9; i++) EXPECT_EQ(slots->elements[i], l.slots[i]);

    // The entity list: the player first (the same value as Level.player), then each mob.
    const StreamValue* blockMap = StreamValue_getObject(level, nullptr, "blockMap");
    const StreamValue* all = StreamValue_getObject(blockMap, nullptr, "all");
    ASSERT_TRUE(StreamValue_isClass(all, "java.util.ArrayList"));
    // The size is a field of the list, while the entries are its custom data. They are stored
    // separately, so both are checked, each with one more than the mobs for the player.
    EXPECT_EQ(StreamValue_getLong(all, nullptr, "size"), (int64_t)l.mobs.size() + 1);
    ASSERT_EQ(all->annotationCount, (int)l.mobs.size() + 1);
    EXPECT_EQ(all->annotations[0], player);
    for (size_t i = 0; i < l.mobs.size(); i++) {
        SCOPED_TRACE(i);
        const StreamValue* mob = all->annotations[i + 1];
        EXPECT_TRUE(StreamValue_isClass(mob, l.mobs[i].className));
        expectMob(mob, l.mobs[i], l, level);
    }
    // Mobs of one kind share their modelName string.
    EXPECT_EQ(StreamValue_getObject(all->annotations[1], nullptr, "modelName"),
              StreamValue_getObject(all->annotations[2], nullptr, "modelName"));
    // The grid's lists hold references to the entities of the list above.
    const StreamValue* grid = StreamValue_getObject(blockMap, nullptr, "entityGrid");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->length, 4);
    // Counts the entries of all four cells together. It is raised in the inner loop's header, once
    // for each entry.
    int listed = 0;
    for (int i = 0; i < 4; i++) {
        const StreamValue* cell = grid->references[i];
        ASSERT_TRUE(StreamValue_isClass(cell, "java.util.ArrayList"));
        for (int k = 0; k < cell->annotationCount; k++, listed++) {
            bool found = false;
            // Compares addresses, so an equal copy of an entity would not pass.
            for (int j = 0; j < all->annotationCount; j++) found |= cell->annotations[k] == all->annotations[j];
            EXPECT_TRUE(found);
        }
    }
    // Together with the search above: no cell holds a stranger, and the cells hold as many entries
    // as the list.
    EXPECT_EQ(listed, all->annotationCount);
    ObjectReader_free(r);
}

TEST(ObjectStream, EverySeedOpens)
{
    for (const SeedStream& s : SeedStreams_all()) {
        SCOPED_TRACE(s.name);
        StreamValue* root;
        ObjectReader* r = open(s.bytes, &root);
        // Does not end the test on failure, so the remaining seeds are still tried and the trace
        // names the one that failed.
        EXPECT_NE(r, nullptr);
        // Guards against a reader that did not open. On success the whole seed must have been
        // consumed, with no bytes left over.
        EXPECT_EQ(r ? r->pos : 0, s.bytes.size());
        ObjectReader_free(r);
    }
}

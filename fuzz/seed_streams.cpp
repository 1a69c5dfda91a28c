// Sample object streams: a level-like graph and small streams that reach the reader's
// rarer paths (back-references, resets, custom data, long strings, every array kind).
#include "seed_streams.h"

#include "persist/object_stream.h"

// ---- Level-like graph ----

static const char* const stringSig = "Ljava/lang/String;";

static const FieldDesc aabbFields[] = {
    {'F', "x0", ""}, {'F', "x1", ""}, {'F', "y0", ""}, {'F', "y1", ""}, {'F', "z0", ""}, {'F', "z1", ""},
};
static const ClassDesc aabbClass = {"com.vellor.stonewick.phys.AABB", 0, SC_SERIALIZABLE, 6, aabbFields, nullptr};

static const FieldDesc entityFields[] = {
    {'Z', "onGround", ""},
    {'F', "x", ""},
    {'F', "xd", ""},
    {'F', "y", ""},
    {'F', "yRot", ""},
    {'F', "yd", ""},
    {'F', "z", ""},
    {'F', "zd", ""},
    {'L', "bb", "Lcom/vellor/stonewick/phys/AABB;"},
    {'L', "level", "Lcom/vellor/stonewick/level/Level;"},
};
static const ClassDesc entityClass = {"com.vellor.stonewick.Entity", 0, SC_SERIALIZABLE, 10, entityFields, nullptr};

static const FieldDesc mobFields[] = {
    {'I', "health", ""},
    {'L', "ai", "Lcom/vellor/stonewick/mob/ai/AI;"},
    {'L', "modelName", stringSig},
};
static const ClassDesc mobClass = {"com.vellor.stonewick.mob.Mob", 0, SC_SERIALIZABLE, 3, mobFields, &entityClass};
static const ClassDesc zombieClass = {"com.vellor.stonewick.mob.Zombie", 0, SC_SERIALIZABLE, 0, nullptr, &mobClass};
static const ClassDesc pigClass = {"com.vellor.stonewick.mob.Pig", 0, SC_SERIALIZABLE, 0, nullptr, &mobClass};

static const FieldDesc inventoryFields[] = {{'I', "selected", ""}, {'[', "slots", "[I"}};
static const ClassDesc inventoryClass = {
    "com.vellor.stonewick.player.Inventory", 0, SC_SERIALIZABLE, 2, inventoryFields, nullptr};

static const FieldDesc playerFields[] = {
    {'I', "score", ""},
    {'B', "userType", ""},
    {'L', "inventory", "Lcom/vellor/stonewick/player/Inventory;"},
};
static const ClassDesc playerClass = {
    "com.vellor.stonewick.player.Player", 0, SC_SERIALIZABLE, 3, playerFields, &mobClass};

static const FieldDesc randomFields[] = {
    {'Z', "haveNextNextGaussian", ""},
    {'D', "nextNextGaussian", ""},
    {'J', "seed", ""},
};
static const ClassDesc randomClass = {
    "java.util.Random", 0x363296344BF00A53, SC_SERIALIZABLE | SC_WRITE_METHOD, 3, randomFields, nullptr};

static const FieldDesc aiFields[] = {
    {'F', "runSpeed", ""},
    {'L', "mob", "Lcom/vellor/stonewick/mob/Mob;"},
    {'L', "random", "Ljava/util/Random;"},
};
static const ClassDesc aiClass = {"com.vellor.stonewick.mob.ai.BasicAI", 0, SC_SERIALIZABLE, 3, aiFields, nullptr};

static const FieldDesc listFields[] = {{'I', "size", ""}};
static const ClassDesc listClass = {
    "java.util.ArrayList", 0x7881D21D99C7619D, SC_SERIALIZABLE | SC_WRITE_METHOD, 1, listFields, nullptr};
static const ClassDesc listArrayClass = {
    "[Ljava.util.ArrayList;", 0x788CFDDA08DF1046, SC_SERIALIZABLE, 0, nullptr, nullptr};

static const FieldDesc blockMapFields[] = {
    {'I', "depth", ""},
    {'I', "height", ""},
    {'I', "width", ""},
    {'L', "all", "Ljava/util/List;"},
    {'[', "entityGrid", "[Ljava/util/List;"},
};
static const ClassDesc blockMapClass = {
    "com.vellor.stonewick.level.BlockMap", 0, SC_SERIALIZABLE, 5, blockMapFields, nullptr};

static const FieldDesc levelFields[] = {
    {'I', "cloudColor", ""},   {'J', "createTime", ""},
    {'Z', "creativeMode", ""}, {'I', "depth", ""},
    {'I', "height", ""},       {'F', "rotSpawn", ""},
    {'I', "waterLevel", ""},   {'I', "width", ""},
    {'I', "xSpawn", ""},       {'I', "ySpawn", ""},
    {'I', "zSpawn", ""},       {'L', "blockMap", "Lcom/vellor/stonewick/level/BlockMap;"},
    {'[', "blocks", "[B"},     {'L', "creator", stringSig},
    {'L', "name", stringSig},  {'L', "player", "Lcom/vellor/stonewick/Entity;"},
};
static const ClassDesc levelClass = {"com.vellor.stonewick.level.Level", 0, SC_SERIALIZABLE, 16, levelFields, nullptr};

SampleLevel SeedStreams_sampleLevel()
{
    SampleLevel l = {};
    l.width = 8;
    l.height = 8;
    l.depth = 8;
    l.cloudColor = 0xFFFFFF;
    l.createTime = 1234567890123LL;
    l.creativeMode = false;
    l.rotSpawn = 90.5f;
    l.waterLevel = 4;
    l.xSpawn = 3;
    l.ySpawn = 6;
    l.zSpawn = 5;
    l.name = "A Nice World";
    l.creator = "tester";
    l.blocks.resize((size_t)(l.width * l.height * l.depth));
    for (size_t i = 0; i < l.blocks.size(); i++) l.blocks[i] = (uint8_t)(i * 7 % 50);
    l.score = 42;
    l.userType = -3;
    l.selected = 2;
    for (int i = 0; i < 9; i++) l.slots[i] = i == 4 ? -1 : i + 1;
    l.player = {nullptr, 3.5f, 6.62f, 5.5f, 0.0f, -0.08f, 0.0f, 180.0f, true, 20, "humanoid", 0.7f, false, 0.0, 99};
    l.mobs.push_back({"com.vellor.stonewick.mob.Zombie", 1.25f, 5.0f, 2.75f, 0.1f, 0.0f, -0.1f, 45.0f, false, 15,
                      "zombie", 0.7f, true, -0.5, 0x123456789ABCLL});
    l.mobs.push_back({"com.vellor.stonewick.mob.Zombie", 6.0f, 5.0f, 6.0f, 0.0f, 0.0f, 0.0f, -90.0f, true, 20, "zombie",
                      0.7f, false, 0.0, 7});
    l.mobs.push_back({"com.vellor.stonewick.mob.Pig", 4.5f, 5.0f, 1.5f, 0.0f, 0.0f, 0.0f, 0.0f, true, 10, "pig", 0.7f,
                      false, 0.0, 0xFFFFFFFFFFFFLL});
    return l;
}

// Private keys for the objects with no record of their own.
static const char blockMapKey = 0, allKey = 0, gridKey = 0;

static void writeMob(ObjectWriter* w, const SampleLevel& l, const SampleMob& m, const ClassDesc* cls)
{
    if (ObjectWriter_writeReference(w, &m)) return;
    ObjectWriter_writeNewObject(w, cls, &m);
    // Entity
    ObjectWriter_writeByte(w, m.onGround);
    ObjectWriter_writeFloat(w, m.x);
    ObjectWriter_writeFloat(w, m.xd);
    ObjectWriter_writeFloat(w, m.y);
    ObjectWriter_writeFloat(w, m.yRot);
    ObjectWriter_writeFloat(w, m.yd);
    ObjectWriter_writeFloat(w, m.z);
    ObjectWriter_writeFloat(w, m.zd);
    ObjectWriter_writeNewObject(w, &aabbClass, &m.x);
    ObjectWriter_writeFloat(w, m.x - 0.3f);
    ObjectWriter_writeFloat(w, m.x + 0.3f);
    ObjectWriter_writeFloat(w, m.y - 1.62f);
    ObjectWriter_writeFloat(w, m.y + 0.18f);
    ObjectWriter_writeFloat(w, m.z - 0.3f);
    ObjectWriter_writeFloat(w, m.z + 0.3f);
    ObjectWriter_writeReference(w, &l);
    // Mob
    ObjectWriter_writeInt(w, m.health);
    ObjectWriter_writeNewObject(w, &aiClass, &m.runSpeed);
    ObjectWriter_writeFloat(w, m.runSpeed);
    ObjectWriter_writeReference(w, &m);
    ObjectWriter_writeNewObject(w, &randomClass, &m.seed);
    ObjectWriter_writeByte(w, m.haveNextNextGaussian);
    ObjectWriter_writeDouble(w, m.nextNextGaussian);
    ObjectWriter_writeLong(w, m.seed);
    ObjectWriter_writeEndBlockData(w);
    ObjectWriter_writeString(w, m.modelName);
    // Player
    if (cls == &playerClass) {
        ObjectWriter_writeInt(w, l.score);
        ObjectWriter_writeByte(w, l.userType);
        ObjectWriter_writeNewObject(w, &inventoryClass, &l.selected);
        ObjectWriter_writeInt(w, l.selected);
        ObjectWriter_writeIntArray(w, l.slots, 9);
    }
}

static void writeEntity(ObjectWriter* w, const SampleLevel& l, int index)
{
    if (index < 0) {
        writeMob(w, l, l.player, &playerClass);
        return;
    }
    const SampleMob& m = l.mobs[(size_t)index];
    const std::string name = m.className;
    writeMob(w, l, m, name == pigClass.name ? &pigClass : &zombieClass);
}

static void writeList(ObjectWriter* w, const SampleLevel& l, const void* identity, const std::vector<int>& entities)
{
    ObjectWriter_writeNewObject(w, &listClass, identity);
    ObjectWriter_writeInt(w, (int32_t)entities.size());
    int capacity = 10;
    while (capacity < (int)entities.size()) capacity = capacity * 3 / 2 + 1;
    const uint8_t block[4] = {(uint8_t)(capacity >> 24), (uint8_t)(capacity >> 16), (uint8_t)(capacity >> 8),
                              (uint8_t)capacity};
    ObjectWriter_writeBlockData(w, block, 4);
    for (int e : entities) writeEntity(w, l, e);
    ObjectWriter_writeEndBlockData(w);
}

std::vector<uint8_t> SeedStreams_writeLevel(const SampleLevel& l)
{
    ObjectWriter w;
    ObjectWriter_init(&w);
    ObjectWriter_writeNewObject(&w, &levelClass, &l);
    ObjectWriter_writeInt(&w, l.cloudColor);
    ObjectWriter_writeLong(&w, l.createTime);
    ObjectWriter_writeByte(&w, l.creativeMode);
    ObjectWriter_writeInt(&w, l.depth);
    ObjectWriter_writeInt(&w, l.height);
    ObjectWriter_writeFloat(&w, l.rotSpawn);
    ObjectWriter_writeInt(&w, l.waterLevel);
    ObjectWriter_writeInt(&w, l.width);
    ObjectWriter_writeInt(&w, l.xSpawn);
    ObjectWriter_writeInt(&w, l.ySpawn);
    ObjectWriter_writeInt(&w, l.zSpawn);
    // blockMap: the entity list, then a 2x1x2 grid of lists holding references
    ObjectWriter_writeNewObject(&w, &blockMapClass, &blockMapKey);
    ObjectWriter_writeInt(&w, 1);
    ObjectWriter_writeInt(&w, 2);
    ObjectWriter_writeInt(&w, 2);
    std::vector<int> all{-1};
    for (size_t i = 0; i < l.mobs.size(); i++) all.push_back((int)i);
    writeList(&w, l, &allKey, all);
    ObjectWriter_writeNewArray(&w, &listArrayClass, &gridKey, 4);
    for (int cell = 0; cell < 4; cell++) {
        std::vector<int> in;
        for (int e : all) {
            const SampleMob& m = e < 0 ? l.player : l.mobs[(size_t)e];
            int cx = m.x * 2 >= l.width ? 1 : 0, cz = m.z * 2 >= l.height ? 1 : 0;
            if (cz * 2 + cx == cell) in.push_back(e);
        }
        writeList(&w, l, nullptr, in);
    }
    ObjectWriter_writeByteArray(&w, l.blocks.data(), (int32_t)l.blocks.size());
    ObjectWriter_writeString(&w, l.creator);
    ObjectWriter_writeString(&w, l.name);
    writeEntity(&w, l, -1);
    std::vector<uint8_t> out = w.bytes;
    ObjectWriter_free(&w);
    return out;
}

// ---- Small streams ----

static const FieldDesc nodeFields[] = {
    {'I', "value", ""},
    {'L', "label", stringSig},
    {'L', "next", "LNode;"},
};
static const ClassDesc nodeClass = {"Node", 1, SC_SERIALIZABLE, 3, nodeFields, nullptr};
static const ClassDesc nodeArrayClass = {"[LNode;", 2, SC_SERIALIZABLE, 0, nullptr, nullptr};
static const FieldDesc holderFields[] = {{'[', "nodes", "[LNode;"}, {'L', "first", "LNode;"}};
static const ClassDesc holderClass = {"Holder", 3, SC_SERIALIZABLE, 2, holderFields, nullptr};

// A cycle (a node naming itself), shared strings and an array of back-references.
static std::vector<uint8_t> writeReferences()
{
    static const int a = 0, b = 0;
    ObjectWriter w;
    ObjectWriter_init(&w);
    ObjectWriter_writeNewObject(&w, &holderClass, nullptr);
    ObjectWriter_writeNewArray(&w, &nodeArrayClass, nullptr, 4);
    ObjectWriter_writeNewObject(&w, &nodeClass, &a);
    ObjectWriter_writeInt(&w, 1);
    ObjectWriter_writeString(&w, "same");
    ObjectWriter_writeReference(&w, &a);
    ObjectWriter_writeNewObject(&w, &nodeClass, &b);
    ObjectWriter_writeInt(&w, 2);
    ObjectWriter_writeString(&w, "same");
    ObjectWriter_writeReference(&w, &a);
    ObjectWriter_writeReference(&w, &b);
    ObjectWriter_writeNull(&w);
    ObjectWriter_writeReference(&w, &a);
    std::vector<uint8_t> out = w.bytes;
    ObjectWriter_free(&w);
    return out;
}

static const FieldDesc baseFields[] = {{'I', "count", ""}};
static const ClassDesc baseClass = {"Base", 4, SC_SERIALIZABLE | SC_WRITE_METHOD, 1, baseFields, nullptr};
static const FieldDesc bagFields[] = {{'L', "tag", stringSig}};
static const ClassDesc bagClass = {"Bag", 5, SC_SERIALIZABLE | SC_WRITE_METHOD, 1, bagFields, &baseClass};

// Custom data in two classes of one chain: short and long block data, objects, strings,
// back-references and resets mixed; then a TC_LONGSTRING after a reset.
static std::vector<uint8_t> writeCustomData()
{
    static const int bag = 0;
    const uint8_t junk[5] = {1, 2, 3, 4, 5};
    ObjectWriter w;
    ObjectWriter_init(&w);
    ObjectWriter_writeNewObject(&w, &bagClass, &bag);
    ObjectWriter_writeInt(&w, 3);
    ObjectWriter_writeBlockData(&w, junk, 5);
    ObjectWriter_writeString(&w, "in base");
    ObjectWriter_writeEndBlockData(&w);
    ObjectWriter_writeByte(&w, TC_RESET);
    ObjectWriter_writeByte(&w, TC_LONGSTRING);
    ObjectWriter_writeLong(&w, 4);
    for (char c : std::string("long")) ObjectWriter_writeByte(&w, c);
    ObjectWriter_writeByte(&w, TC_BLOCKDATALONG);
    ObjectWriter_writeInt(&w, 3);
    ObjectWriter_writeByte(&w, 9);
    ObjectWriter_writeByte(&w, 9);
    ObjectWriter_writeByte(&w, 9);
    ObjectWriter_writeNewObject(&w, &baseClass, nullptr);
    ObjectWriter_writeInt(&w, 0);
    ObjectWriter_writeEndBlockData(&w);
    ObjectWriter_writeByte(&w, TC_RESET);
    ObjectWriter_writeReference(&w, &bag);
    ObjectWriter_writeString(&w, "in base");
    ObjectWriter_writeNull(&w);
    ObjectWriter_writeEndBlockData(&w);
    std::vector<uint8_t> out = w.bytes;
    ObjectWriter_free(&w);
    return out;
}

static const FieldDesc arraysFields[] = {
    {'[', "z", "[Z"}, {'[', "c", "[C"},     {'[', "s", "[S"},    {'[', "j", "[J"},   {'[', "f", "[F"},
    {'[', "d", "[D"}, {'[', "grid", "[[I"}, {'C', "letter", ""}, {'S', "small", ""}, {'D', "precise", ""},
};
static const ClassDesc arraysClass = {"Arrays", 6, SC_SERIALIZABLE, 10, arraysFields, nullptr};
static const ClassDesc boolArray = {"[Z", 7, SC_SERIALIZABLE, 0, nullptr, nullptr};
static const ClassDesc charArray = {"[C", 8, SC_SERIALIZABLE, 0, nullptr, nullptr};
static const ClassDesc shortArray = {"[S", 9, SC_SERIALIZABLE, 0, nullptr, nullptr};
static const ClassDesc longArray = {"[J", 10, SC_SERIALIZABLE, 0, nullptr, nullptr};
static const ClassDesc floatArray = {"[F", 11, SC_SERIALIZABLE, 0, nullptr, nullptr};
static const ClassDesc doubleArray = {"[D", 12, SC_SERIALIZABLE, 0, nullptr, nullptr};
static const ClassDesc gridArray = {"[[I", 13, SC_SERIALIZABLE, 0, nullptr, nullptr};

// Every primitive array type, an array of arrays, and the rarer primitive fields.
static std::vector<uint8_t> writeArrays()
{
    ObjectWriter w;
    ObjectWriter_init(&w);
    ObjectWriter_writeNewObject(&w, &arraysClass, nullptr);
    ObjectWriter_writeNewArray(&w, &boolArray, nullptr, 3);
    ObjectWriter_writeByte(&w, 0);
    ObjectWriter_writeByte(&w, 1);
    ObjectWriter_writeByte(&w, 2);
    ObjectWriter_writeNewArray(&w, &charArray, nullptr, 2);
    ObjectWriter_writeShort(&w, 'h');
    ObjectWriter_writeShort(&w, 0xFFFF);
    ObjectWriter_writeNewArray(&w, &shortArray, nullptr, 2);
    ObjectWriter_writeShort(&w, -2);
    ObjectWriter_writeShort(&w, 300);
    ObjectWriter_writeNewArray(&w, &longArray, nullptr, 1);
    ObjectWriter_writeLong(&w, INT64_MIN);
    ObjectWriter_writeNewArray(&w, &floatArray, nullptr, 2);
    ObjectWriter_writeFloat(&w, 0.1f);
    ObjectWriter_writeFloat(&w, -1e30f);
    ObjectWriter_writeNewArray(&w, &doubleArray, nullptr, 1);
    ObjectWriter_writeDouble(&w, 2.5);
    ObjectWriter_writeNewArray(&w, &gridArray, nullptr, 3);
    const int32_t row[2] = {7, 8};
    ObjectWriter_writeIntArray(&w, row, 2);
    ObjectWriter_writeNull(&w);
    ObjectWriter_writeIntArray(&w, row, 0);
    ObjectWriter_writeShort(&w, 'Q');
    ObjectWriter_writeShort(&w, -32768);
    ObjectWriter_writeDouble(&w, 1.0 / 3.0);
    std::vector<uint8_t> out = w.bytes;
    ObjectWriter_free(&w);
    return out;
}

std::vector<SeedStream> SeedStreams_all()
{
    return {
        {"level", SeedStreams_writeLevel(SeedStreams_sampleLevel())},
        {"references", writeReferences()},
        {"custom-data", writeCustomData()},
        {"arrays", writeArrays()},
    };
}

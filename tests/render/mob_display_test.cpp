// The six mobs and a remote player drawn by the mob renderer from a fixed
// camera, with fixture skins that paint every part group its own colour: each
// figure must show its head above its legs in the right colours, whatever
// the exact pixels. Also the hurt flash, the death tilt and a missing skin.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "base/math_tables.h"
#include "entity/mob.h"
#include "mesh/models.h"
#include "mob_scene.h"
#include "render/frame.h"
#include "render/mob_renderer.h"
#include "support/gl_window.h"
#include "support/png_fixture.h"
#include "support/process.h"
#include "world/block.h"
#include "world/level.h"
#include <GL/glu.h>

namespace {

// NONE is 0 and GROUP_COUNT comes last, so the values index kColours and size the rows and n
// arrays in scan. A new group goes before GROUP_COUNT and needs both a colour and a test in
// classify.
enum Group { NONE, HEAD, BODY, LEGS, ARMS, WOOL, UNTEXTURED, GROUP_COUNT };
// Each channel is either 0 or 255, so light that darkens a colour keeps the ratios between its
// channels, and classify goes by those. White is not painted on any skin here; it stands for
// surfaces drawn without a texture.
const uint8_t kColours[GROUP_COUNT][3] = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},    {255, 0, 255},
                                          {255, 255, 0}, {0, 255, 255}, {255, 255, 255}};

// Paints each part's skin rectangle in its group's colour (in the order given,
// so the head, painted last, wins where rectangles overlap).
std::vector<uint8_t> paintSkin(const Model& m, const std::vector<std::pair<int, Group>>& parts)
{
    std::vector<uint8_t> px = Png_solid(64, 32, 0, 0, 0, 0);
    for (auto [index, group] : parts) {
        const ModelPart& p = m.parts[index];
        // The bounds start inside out, so the first vertex sets both ends. A part without polygons
        // keeps v0 at 1, the rows then start at 32 and nothing is painted.
        float u0 = 1, v0 = 1, u1 = 0, v1 = 0;
        for (const ModelPolygon& poly : p.polygons) {
            for (const ModelVertex& v : poly.v) {
                u0 = std::fmin(u0, v.u), u1 = std::fmax(u1, v.u), v0 = std::fmin(v0, v.v), v1 = std::fmax(v1, v.v);
            }
        }
        // Texture coordinates run from 0 to 1 and are scaled to the 64 by 32 skin, rounded
        // outwards so that partly covered texels are painted too: u from 0.1 to 0.3 gives 6.4 to
        // 19.2, hence columns 6 to 19.
        for (int y = (int)(v0 * 32); y < (int)std::ceil(v1 * 32) && y < 32; y++) {
            for (int x = (int)(u0 * 64); x < (int)std::ceil(u1 * 64) && x < 64; x++) {
                uint8_t* q = &px[(y * 64 + x) * 4];
                memcpy(q, kColours[group], 3);
                q[3] = 255;
            }
        }
    }
    return px;
}

// Sorts a pixel by which channels dominate, not by exact colour, because lighting scales what was
// painted. A channel counts as present above 25 and as absent below a third of the present ones:
// (80, 20, 20) is HEAD since 60 < 80, while (80, 30, 20) fits no group and becomes NONE.
Group classify(GlPixel p)
{
    // A creeper at full health is drawn at a quarter of its light.
    auto hi = [](int c) { return c > 25; };
    auto lo = [](int c, int ref) { return c * 3 < ref; };
    if (hi(p.r) && lo(p.g, p.r) && lo(p.b, p.r)) return HEAD;
    if (hi(p.g) && lo(p.r, p.g) && lo(p.b, p.g)) return BODY;
    if (hi(p.r) && hi(p.b) && lo(p.g, std::min(p.r, p.b))) return LEGS;
    if (hi(p.r) && hi(p.g) && lo(p.b, std::min(p.r, p.g))) return ARMS;
    if (hi(p.g) && hi(p.b) && lo(p.r, std::min(p.g, p.b))) return WOOL;
    // Grey of any brightness above 25 passes when its channels lie less than 20 apart. The black
    // background fails the first condition and ends as NONE.
    if (hi(p.r) && std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) < 20) return UNTEXTURED;
    return NONE;
}

struct Figure {
    const char* name;
    int kind;  // -1 a remote player
    const char* skinPath;
    // A std::function rather than a plain pointer, since the pig's builder takes a second argument
    // that a lambda fills in.
    std::function<void(Model*)> build;
    std::vector<std::pair<int, Group>> parts;
    std::vector<Group> seen;  // groups that must show from the front
    Group top;                // the group that must be highest
};

const std::vector<std::pair<int, Group>> kHumanoidParts = {{HUMANOID_LEFT_LEG, LEGS}, {HUMANOID_RIGHT_LEG, LEGS},
                                                           {HUMANOID_LEFT_ARM, ARMS}, {HUMANOID_RIGHT_ARM, ARMS},
                                                           {HUMANOID_BODY, BODY},     {HUMANOID_HEAD, HEAD}};
const std::vector<std::pair<int, Group>> kQuadrupedParts = {{QUADRUPED_LEG0, LEGS}, {QUADRUPED_LEG1, LEGS},
                                                            {QUADRUPED_LEG2, LEGS}, {QUADRUPED_LEG3, LEGS},
                                                            {QUADRUPED_BODY, BODY}, {QUADRUPED_HEAD, HEAD}};

// The order matters: the position in this list sets where a figure stands, and the first test also
// finds the zombie by using its kind number as an index.
std::vector<Figure> figures()
{
    std::vector<std::pair<int, Group>> spider = {{SPIDER_BODY, BODY}, {SPIDER_NECK, BODY}, {SPIDER_HEAD, HEAD}};
    // The legs go in at the front so that the head stays last and wins in paintSkin. The loop
    // relies on the eight leg indices being consecutive.
    for (int i = 0; i < 8; i++) spider.insert(spider.begin(), {SPIDER_LEG0 + i, LEGS});
    return {
        // The zombie wears a helmet whose image is missing: drawn untextured over its head.
        {"zombie",
         MOB_ZOMBIE,
         "resources/mob/zombie.png",
         Model_buildZombie,
         kHumanoidParts,
         {UNTEXTURED, BODY, ARMS, LEGS},
         UNTEXTURED},
        {"skeleton",
         MOB_SKELETON,
         "resources/mob/skeleton.png",
         Model_buildSkeleton,
         kHumanoidParts,
         {HEAD, BODY, ARMS, LEGS},
         HEAD},
        {"creeper",
         MOB_CREEPER,
         "resources/mob/creeper.png",
         Model_buildCreeper,
         {{CREEPER_LEG0, LEGS},
          {CREEPER_LEG1, LEGS},
          {CREEPER_LEG2, LEGS},
          {CREEPER_LEG3, LEGS},
          {CREEPER_BODY, BODY},
          {CREEPER_HEAD, HEAD}},
         {HEAD, BODY, LEGS},
         HEAD},
        {"pig",
         MOB_PIG,
         "resources/mob/pig.png",
         [](Model* m) { Model_buildQuadruped(m, 6); },
         kQuadrupedParts,
         {HEAD, LEGS},
         HEAD},
        {"spider", MOB_SPIDER, "resources/mob/spider.png", Model_buildSpider, spider, {HEAD, LEGS}, HEAD},
        {"sheep", MOB_SHEEP, "resources/mob/sheep.png", Model_buildSheep, kQuadrupedParts, {HEAD, LEGS}, HEAD},
        {"player", -1, "resources/char.png", Model_buildHumanoid, kHumanoidParts, {HEAD, BODY, ARMS, LEGS}, HEAD},
    };
}

// The seven figures stand at x = 3 to 15, so x = 9 is the middle of the row; they stand at z = 8,
// seven units in front of the eye.
const float kEye[3] = {9.0f, 5.3f, 15.0f};

void setCamera()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(70.0, 854.0 / 480.0, 0.05, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-kEye[0], -kEye[1], -kEye[2]);
}

// Projects a world point through the matrices GL holds at that moment, so they must still be those
// of setCamera. The result may lie outside the window; scan clamps it.
int screenX(float x, float y, float z)
{
    double proj[16], mv[16], wx, wy, wz;
    int viewport[4] = {0, 0, 854, 480};
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    gluProject(x, y, z, mv, proj, viewport, &wx, &wy, &wz);
    return (int)wx;
}

// Standing on a floor at y = 4 (feet), facing the camera (+z).
Mob standing(Level* level, int kind, float x)
{
    Mob m{};
    Entity_init(&m.e, level);
    m.e.isMob = 1;
    m.e.health = 20;
    m.e.heightOffset = 1.62f;
    m.e.hurtDuration = 10;
    // The entity's y lies 1.62 above the feet, so feet at 4 mean y = 5.62.
    Entity_setPos(&m.e, x, 4.0f + 1.62f, 8.0f);
    // The previous position and, below, the previous angles equal the current ones, so blending
    // between two ticks gives the same pose for any pt.
    m.e.xo = m.e.x, m.e.yo = m.e.y, m.e.zo = m.e.z;
    m.mobKind = kind;
    m.bobStrength = kind == MOB_SPIDER ? 0.0f : 1.0f;
    m.e.yRot = m.e.yRotO = m.e.yBodyRot = m.e.yBodyRotO = 0.0f;
    m.hasFur = 0;
    return m;
}

// Draws into one back buffer that SetUp clears once, so mobs drawn in a test add up to one picture
// until the test clears it. The skins must be on disk before enterScene gets their directory.
class MobDrawing : public MobScene {
protected:
    std::string dir;

    void SetUp() override
    {
        setUpTables();
        // A fatal assertion in a helper only returns from that helper, so the failure has to be
        // checked here to stop the set-up.
        if (HasFatalFailure()) return;
        dir = Test_tempDir("mobs");
        // mkdir makes one level at a time, so the parent comes first.
        mkdir((dir + "/resources").c_str(), 0755);
        mkdir((dir + "/resources/mob").c_str(), 0755);
        // The skins are painted from the models' own texture coordinates, so they follow a model
        // whose layout changes.
        for (const Figure& f : figures()) {
            Model m;
            f.build(&m);
            Png_write(dir + "/" + f.skinPath, 64, 32, paintSkin(m, f.parts));
        }
        Model wool;
        Model_buildSheepWool(&wool);
        Png_write(dir + "/resources/mob/sheep_fur.png", 64, 32,
                  paintSkin(wool, {{QUADRUPED_BODY, WOOL}, {QUADRUPED_HEAD, WOOL}}));
        // No armour image: a zombie in armour must still draw, the layer untextured.
        enterScene(dir, 32, 16, 16);  // open air: full light everywhere
        if (HasFatalFailure()) return;
        glViewport(0, 0, 854, 480);
        GlWindow_setSolidDrawing();
        // Black matters: classify turns it into NONE, and the brightness sum and the outline of
        // the dead body count it as background.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        setCamera();
        Render_enableLighting();
    }
    void draw(const Mob& m, float pt = 0.0f)
    {
        // A remote player has kind -1 and goes to its own renderer, which takes only the entity.
        if (m.mobKind < 0) NetworkPlayerRenderer_render(&rendering, &m.e, pt);
        else MobRenderer_render(&rendering, &m, pt);
    }
    // Mean screen row of each group between columns x0 and x1; counts in n.
    void scan(int x0, int x1, float rows[GROUP_COUNT], int n[GROUP_COUNT])
    {
        std::vector<uint8_t> px(854 * 480 * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 854, 480, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        // Doubles, because a full frame's row numbers can add up to about 98 million, beyond the
        // 16.7 million up to which a float holds every whole number.
        double sum[GROUP_COUNT] = {};
        for (int g = 0; g < GROUP_COUNT; g++) n[g] = 0;
        for (int y = 0; y < 480; y++) {
            for (int x = std::max(0, x0); x < std::min(854, x1); x++) {
                const uint8_t* p = &px[(y * 854 + x) * 4];
                Group g = classify(GlPixel{p[0], p[1], p[2]});
                n[g]++;
                sum[g] += y;  // height from the bottom
            }
        }
        for (int g = 0; g < GROUP_COUNT; g++) rows[g] = n[g] ? (float)(sum[g] / n[g]) : -1.0f;
    }
    void saveFrame(const std::string& name)
    {
        std::vector<uint8_t> rgba(854 * 480 * 4), flipped(rgba.size());
        glReadPixels(0, 0, 854, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // GL gives the bottom row first and a PNG starts at the top, so row 0 is taken from row
        // 479.
        for (int y = 0; y < 480; y++)
            memcpy(&flipped[(size_t)y * 854 * 4], &rgba[(size_t)(479 - y) * 854 * 4], 854 * 4);
        // The frame is cleared with alpha 0, which would leave the background see-through in the
        // saved picture.
        for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
        Png_write(dir + "/" + name, 854, 480, flipped);
    }
};

}  // namespace

TEST_F(MobDrawing, EveryFigureShowsItsPartsHeadAboveLegs)
{
    std::vector<Figure> all = figures();
    std::vector<Mob> mobs;
    for (size_t i = 0; i < all.size(); i++) mobs.push_back(standing(&level, all[i].kind, 3.0f + 2.0f * (float)i));
    // The kind serves as an index into the figure list, which works only while the zombie's place
    // there equals MOB_ZOMBIE.
    mobs[MOB_ZOMBIE].helmet = 1;  // its armour image is missing
    for (const Mob& m : mobs) draw(m);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    saveFrame("mobs.png");
    for (size_t i = 0; i < all.size(); i++) {
        const Mob& m = mobs[i];
        // Figures are 2 units apart and each window is 1.8 wide at one depth, so neighbouring
        // windows do not overlap. The first figure, at x = 3, gets roughly columns 45 to 145. The
        // height has no effect on the column, as the camera is not tilted or turned.
        int x0 = screenX(m.e.x - 0.9f, m.e.y - 1.0f, m.e.z + 0.8f);
        int x1 = screenX(m.e.x + 0.9f, m.e.y - 1.0f, m.e.z + 0.8f);
        float rows[GROUP_COUNT];
        int n[GROUP_COUNT];
        scan(x0, x1, rows, n);
        for (Group g : all[i].seen) EXPECT_GT(n[g], 20) << all[i].name << " shows group " << g;
        // The legs' mean would be -1 if they were missing and this would pass too easily; the loop
        // above catches that, as every figure lists LEGS among its seen groups.
        EXPECT_GT(rows[all[i].top], rows[LEGS]) << all[i].name << ": head above the legs";
        EXPECT_EQ(n[WOOL], 0) << all[i].name << " has no wool";
    }
}

// Both sheep share one frame and differ only in hasFur and position, so wool pixels in the second
// window alone come from that flag.
TEST_F(MobDrawing, WoolOnlyOnAShornSheepsUnshornSister)
{
    Mob bare = standing(&level, MOB_SHEEP, 6.0f), woolly = standing(&level, MOB_SHEEP, 12.0f);
    woolly.hasFur = 1;
    draw(bare);
    draw(woolly);
    float rows[GROUP_COUNT];
    int n[GROUP_COUNT];
    scan(screenX(5.0f, 5.0f, 8.8f), screenX(7.0f, 5.0f, 8.8f), rows, n);
    EXPECT_EQ(n[WOOL], 0);
    scan(screenX(11.0f, 5.0f, 8.8f), screenX(13.0f, 5.0f, 8.8f), rows, n);
    EXPECT_GT(n[WOOL], 100);
    // The wool layer leaves the culling as the body draw found it.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
}

TEST_F(MobDrawing, HurtFlashBrightensAndTheDeadLieOnTheirSide)
{
    Mob calm = standing(&level, MOB_CREEPER, 6.0f), hurt = standing(&level, MOB_CREEPER, 12.0f);
    calm.e.health = hurt.e.health = 10;  // the same pulse for both
    hurt.e.invulnerableTime = 15;
    draw(calm);
    draw(hurt);
    float rows[GROUP_COUNT];
    int n[GROUP_COUNT];
    // Adds up all channels in a band 1.6 units wide over the full height. The creepers at 6 and 12
    // are equally far from the eye's x = 9, so they appear at the same size and the sums can be
    // compared.
    auto brightness = [&](float x) {
        std::vector<uint8_t> px(854 * 480 * 4);
        glReadPixels(0, 0, 854, 480, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        long sum = 0;
        for (int y = 0; y < 480; y++)
            for (int c = screenX(x - 0.8f, 5, 8.8f); c < screenX(x + 0.8f, 5, 8.8f); c++) {
                const uint8_t* p = &px[(y * 854 + c) * 4];
                sum += p[0] + p[1] + p[2];
            }
        return sum;
    };
    EXPECT_GT(brightness(12.0f), brightness(6.0f) * 3 / 2) << "the flash adds white over the body";

    // Long dead: the body lies at 90 degrees, no taller than it is wide.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Mob dead = standing(&level, MOB_ZOMBIE, 9.0f);
    dead.e.health = 0;
    dead.e.deathTime = 15;
    draw(dead);
    scan(0, 854, rows, n);
    std::vector<uint8_t> px(854 * 480 * 4);
    glReadPixels(0, 0, 854, 480, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // The limits start inside out; with nothing drawn, bottom stays -1 below top at 480 and the
    // assertion ends the test before the widths are compared.
    int top = 480, bottom = -1, left = 854, right = -1;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 854; x++) {
            const uint8_t* p = &px[(y * 854 + x) * 4];
            if (p[0] + p[1] + p[2] == 0) continue;
            top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
        }
    ASSERT_GE(bottom, top);
    // The width must exceed one and a half times the height: for a body 100 pixels tall, more than
    // 150 wide.
    EXPECT_GT(right - left, (bottom - top) * 3 / 2) << "lying down across the view";
    saveFrame("dead.png");
}

// Needs no GL window. The cases show that a code is the ampersand with the character after it,
// that a lone one at the end is dropped too, and that the special colour ignores case and codes
// but needs the whole name, not just its beginning.
TEST(MobNames, DisplayNameAndTagColour)
{
    struct Case {
        const char* received;
        const char* shown;
        unsigned colour;
    } cases[] = {
        {"Brask", "Brask", 0xFFFF00},     {"bRASK", "bRASK", 0xFFFF00}, {"&eBr&1ask", "Brask", 0xFFFF00},
        {"Braskin", "Braskin", 0xFFFFFF}, {"guest", "guest", 0xFFFFFF}, {"trailing&", "trailing", 0xFFFFFF},
    };
    for (const Case& c : cases) {
        char shown[64];
        NameTag_stripCodes(c.received, shown, sizeof shown);
        EXPECT_STREQ(shown, c.shown) << c.received;
        // The colour is asked for with the name as received, codes included, not with the stripped
        // text.
        EXPECT_EQ(NameTag_colour(c.received), c.colour) << c.received;
    }
}

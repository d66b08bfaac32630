#include "world/Level.h"

#include <alleggl.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/ReadFile.h"
#include "render/GlCompat.h"
#include "world/Food.h"
#include "world/BinaryIO.h"
#include "world/Random.h"
#include "world/SceneryPicture.h"
#include "world/SceneryIndex.h"

std::string level_file_name(int n) {
    char name[32];
    snprintf(name, sizeof name, "level%02d.map", n);
    return name;
}

constexpr int HEADER_BYTES = 32;
constexpr int COLUMN_BYTES = 8;
constexpr int FOOD_BYTES = 12;
constexpr int OBJECT_BYTES = 16;
constexpr int BAND = 128; // px: the soil checkerboard's squares

namespace {
struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;
} // namespace

// The level owns its scenery objects; the index only points at them.
static void release_scenery(SceneryIndex*& root) {
    if (!root)
        return;
    std::list<SceneryPicture*> all;
    root->CollectAll(&all);
    for (SceneryPicture* o : all)
        delete o;
    delete root;
    root = nullptr;
}

static void release_food(std::list<Food*>& food) {
    for (Food* a : food)
        delete a;
    food.clear();
}

Level::Level() {
    heights.reserve(1000);
    kinds.reserve(1000);
}

Level::~Level() {
    release_food(food);
    release_scenery(scenery);
}

void Level::Reset() {
    heights.clear();
    kinds.clear();
    release_food(food);
    foodIndex.Clear();
    release_scenery(scenery);
    scenery = new SceneryIndex(SCENERY_EXTENT, SCENERY_EXTENT, 0, 0, SCENERY_LEAF);
    scenery->grows = true;
}

// Reads a whole level file into an empty level. Every count is checked against the file's
// size before anything is allocated, so a damaged file cannot make phantom food or exhaust
// memory. Returns what is wrong, or an empty string.
static std::string read_level(Level& lv, FILE* f) {
    if (fseek(f, 0, SEEK_END) != 0)
        return "the file cannot be measured";
    const long size = ftell(f);
    if (size < 0 || fseek(f, 0, SEEK_SET) != 0)
        return "the file cannot be measured";

    puts("Reading sizes...");
    int32_t header[8];
    if (!le32_read(f, header, 8))
        return "the header is cut short";
    const int64_t n = header[0], m = header[1];
    if (n < 0 || m < 0)
        return "the header holds a negative count";
    const int64_t sceneryAt = HEADER_BYTES + COLUMN_BYTES * n + FOOD_BYTES * m;
    if (sceneryAt + 4 > size)
        return std::to_string(n) + " columns and " + std::to_string(m) +
               " food items do not fit in " + std::to_string(size) + " bytes";

    if (fseek(f, long(sceneryAt), SEEK_SET) != 0)
        return "the scenery section cannot be reached";
    int32_t k;
    if (!le32_read(f, &k, 1))
        return "the scenery count is cut short";
    if (k < 0)
        return "the scenery count is negative";
    if (sceneryAt + 4 + int64_t(OBJECT_BYTES) * k > size)
        return std::to_string(k) + " scenery objects do not fit in the file";
    if (fseek(f, HEADER_BYTES, SEEK_SET) != 0)
        return "the columns cannot be reached";

    lv.Reset();
    lv.heights.resize(size_t(n));
    lv.kinds.resize(size_t(n));
    printf("Reading %d height blocks.\n", int(n));
    for (int64_t i = 0; i < n; i++) {
        int32_t rec[2];
        if (!le32_read(f, rec, 2))
            return "a column record is cut short";
        lv.heights[size_t(i)] = rec[0];
        lv.kinds[size_t(i)] = rec[1];
    }
    printf("Reading %d apples.\n", int(m));
    for (int64_t i = 0; i < m; i++) {
        int32_t rec[3];
        if (!le32_read(f, rec, 3))
            return "a food record is cut short";
        // The kind picks a picture, a sound and a score: anything else would read past them.
        if (rec[2] < FOOD_APPLE || rec[2] > FOOD_CARROT)
            return "food item " + std::to_string(i) + " has the unknown kind " +
                   std::to_string(rec[2]);
        lv.AddFood(rec[0], rec[1], rec[2]);
    }
    lv.scenery->Deserialize(f);
    return "";
}

bool Level::Load(const char* path) {
    printf("Opening level file %s\n", path);
    std::string why;
    File f(readfile_fopen(path, why));
    if (!f) {
        printf("Error reading %s: %s\n", path, why.c_str());
        allegro_message("Error reading %s: %s", path, why.c_str());
        return false;
    }
    Level fresh;
    const std::string problem = read_level(fresh, f.get());
    if (!problem.empty()) {
        printf("Error reading %s: %s\n", path, problem.c_str());
        allegro_message("Error reading %s: %s", path, problem.c_str());
        return false;
    }
    puts("Clearing any current data for the level.");
    heights.swap(fresh.heights);
    kinds.swap(fresh.kinds);
    food.swap(fresh.food);
    foodIndex.Rebuild(food);
    std::swap(scenery, fresh.scenery);
    return true;
}

bool Level::Save(const char* path) {
    File f(fopen(path, "wb"));
    if (!f) {
        allegro_message("Error writing to %s", path);
        return false;
    }
    bool ok = true;
    const int32_t header[8] = {int32_t(heights.size()), int32_t(food.size()), 0, 0, 0, 0, 0, 0};
    ok = le32_write(f.get(), header, 8) && ok;
    for (size_t i = 0; i < heights.size(); i++) {
        const int32_t rec[2] = {heights[i], kinds[i]};
        ok = le32_write(f.get(), rec, 2) && ok;
    }
    for (const Food* a : food) {
        const int32_t rec[3] = {float_to_int32(a->x), float_to_int32(a->y), a->kind};
        ok = le32_write(f.get(), rec, 3) && ok;
    }
    if (scenery) {
        scenery->Serialize(f.get());
    } else {
        const int32_t none = 0;
        ok = le32_write(f.get(), &none, 1) && ok;
    }
    ok = !ferror(f.get()) && ok;
    ok = fclose(f.release()) == 0 && ok;
    if (!ok) {
        allegro_message("Error writing to %s", path);
        return false;
    }
    printf("Map saved to %s\n", path);
    return true;
}

void Level::Plot(int x, int y, int kind) {
    if (x < 0 || y < 0)
        return;
    const size_t i = size_t(x / COLUMN_WIDTH);
    if (i >= heights.size()) {
        heights.resize(i + 1, 0);
        kinds.resize(i + 1, 0);
    }
    heights[i] = y;
    kinds[i] = kind;
}

int Level::ColumnUnder(float x) const {
    const size_t n = std::min(heights.size(), kinds.size());
    if (n == 0 || !(x >= 0))
        return 0;
    if (x >= float(n) * COLUMN_WIDTH)
        return int(n) - 1;
    return int(x) / COLUMN_WIDTH;
}

int Level::HeightUnder(float x) const {
    return heights.empty() || kinds.empty() ? 0 : heights[size_t(ColumnUnder(x))];
}

int Level::KindUnder(float x) const {
    return heights.empty() || kinds.empty() ? GROUND_GRASS : kinds[size_t(ColumnUnder(x))];
}

bool Level::AddScenery(int x, int y, int picture) {
    if (!scenery)
        return false;
    SceneryPicture* obj = new SceneryPicture(x, y, picture, 0);
    if (scenery->TryInsert(obj, true))
        return true;
    delete obj;
    return false;
}

// Made once, with the colour depth in force at the first frame.
static bool first = true;
static int grass_col[2], ice_col[3], hay_col[2], wood_col[2], ground_col[2];

static void make_terrain_colours() {
    grass_col[0] = makecol(0, 186, 22);
    grass_col[1] = makecol(23, 159, 12);
    ice_col[0] = makecol(57, 165, 181);
    ice_col[1] = makecol(43, 147, 224);
    ice_col[2] = makecol(132, 233, 248);
    hay_col[0] = makecol(222, 215, 10);
    hay_col[1] = makecol(229, 161, 42);
    wood_col[0] = makecol(116, 86, 34);
    wood_col[1] = makecol(162, 118, 67);
    ground_col[0] = makecol(159, 85, 12);
    ground_col[1] = makecol(181, 117, 55);
}

// Unknown ground kinds are drawn like grass.
static int strip_colour(int kind, int parity) {
    switch (kind) {
    case GROUND_ICE:
        return ice_col[parity];
    case GROUND_HAY:
        return hay_col[parity];
    case GROUND_WOOD:
        return wood_col[parity];
    default:
        return grass_col[parity];
    }
}

// Screen coordinates far beyond any screen; keeps the corners of a column from an absurd
// height (a damaged level) from overflowing.
static int screen_coord(int64_t v) {
    constexpr int64_t limit = 1 << 24;
    return int(std::min(std::max(v, -limit), limit));
}

// Neighbouring columns whose soil bands start at the same screen y and share the
// checkerboard's shade pattern; their bands are drawn as one wide rectangle per 128-px band.
// Nothing drawn for a later column reaches left of that column, so drawing a run's bands after
// the strips and bodies of its columns leaves the same pixels as drawing them column by column.
struct BandRun {
    int x1 = 0, x2 = 0; // screen x of the run's left and right edges
    int64_t top = 0;    // screen y of the first band
    int c = 0;          // which of the two shades the run's bands start from
    bool open = false;
};

// Neighbouring flat columns (the same height at both edges) whose bodies have one colour and
// one bottom: their bodies are drawn as one rectangle, two triangles instead of two a column,
// when the run ends. On flat ground no column's strip reaches below the top of its body right
// of the column, so the strips drawn in between cover none of the rectangle's pixels, and the
// picture is the same as with the bodies drawn column by column.
struct BodyRun {
    int x1 = 0, x2 = 0, top = 0, bottom = 0; // screen px
    int colour = 0;
    bool open = false;
};

static void draw_bodies(BITMAP* bmp, BodyRun& run) {
    if (!run.open)
        return;
    int body[8] = {run.x1, run.top, run.x2, run.top, run.x2, run.bottom, run.x1, run.bottom};
    gl_polygon(bmp, 4, body, run.colour);
    run.open = false;
}

struct TerrainRuns {
    BandRun bands;
    BodyRun bodies;
};

static void draw_bands(BITMAP* bmp, TerrainRuns& runs, int camY) {
    draw_bodies(bmp, runs.bodies);
    const BandRun& run = runs.bands;
    if (!run.open)
        return;
    int64_t y = run.top, b = (run.top + camY) / BAND;
    if (y < -2 * BAND) {
        // Bands wholly above the screen draw nothing; skip them so a column far above the
        // view costs nothing, keeping the shade of the first visible band.
        const int64_t skip = (-y) / BAND - 1;
        y += skip * BAND;
        b += skip;
    }
    for (; y < SCREEN_H; y += BAND, b++)
        gl_rectfill(bmp, run.x1, int(y), run.x2, int(y + BAND), ground_col[(b + run.c) & 1]);
}

// Draws the column's strip and body (or adds a flat column's body to the run of bodies), and
// adds its bands to the run (drawing the run first when the column does not continue it).
static void draw_column(BITMAP* bmp, int i, int h0, int h1, int kind, int camX, int camY,
                        TerrainRuns& runs) {
    const int X = screen_coord(int64_t(COLUMN_WIDTH) * i - camX);
    const int Y0 = screen_coord(int64_t(h0) - camY), Y1 = screen_coord(int64_t(h1) - camY);
    int strip[10] = {X,       Y0, X + 16, Y0 - FRINGE_HEIGHT, X + 19, Y1 - FRINGE_HEIGHT, X + 3,
                     Y1 + 33, X,  Y0 + 33};
    gl_polygon(bmp, 5, strip, strip_colour(kind, i % 2));

    // T: screen y of the first band boundary below the point 32 px under the surface.
    const int64_t T = int64_t(Y0) + 160 - ((int64_t(h0) + 32) % BAND);
    const int c = (i / 32) % 2;
    const int64_t bodyBand = (T + camY) / BAND - 1;
    const int bodyColour = kind == GROUND_ICE ? ice_col[2] : ground_col[(bodyBand + c) & 1];
    BodyRun& bodies = runs.bodies;
    if (Y0 == Y1) {
        const int top = Y0 + 32, bottom = screen_coord(T);
        if (!(bodies.open && bodies.x2 == X && bodies.top == top && bodies.bottom == bottom &&
              bodies.colour == bodyColour)) {
            draw_bodies(bmp, bodies);
            bodies = {X, X, top, bottom, bodyColour, true};
        }
        bodies.x2 = X + COLUMN_WIDTH;
    } else {
        draw_bodies(bmp, bodies);
        int body[8] = {X, Y0 + 32, X + 4, Y1 + 32, X + 4, screen_coord(T), X, screen_coord(T)};
        gl_polygon(bmp, 4, body, bodyColour);
    }

    BandRun& run = runs.bands;
    if (run.open && run.top == T && run.c == c && run.x2 == X) {
        run.x2 = X + COLUMN_WIDTH;
        return;
    }
    draw_bands(bmp, runs, camY);
    run.x1 = X;
    run.x2 = X + COLUMN_WIDTH;
    run.top = T;
    run.c = c;
    run.open = true;
}

// The terrain is flat opaque colour: blending, the alpha test and smooth shading change none of
// its pixels but cost per pixel, so they are off while it is drawn, and back as they were after.
// Texturing is left as the fill calls leave it.
class OpaqueFill {
  public:
    OpaqueFill() {
        blend = glIsEnabled(GL_BLEND);
        alphaTest = glIsEnabled(GL_ALPHA_TEST);
        glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glShadeModel(GL_FLAT);
    }
    ~OpaqueFill() {
        if (blend)
            glEnable(GL_BLEND);
        if (alphaTest)
            glEnable(GL_ALPHA_TEST);
        glShadeModel(GLenum(shadeModel));
    }
    OpaqueFill(const OpaqueFill&) = delete;
    OpaqueFill& operator=(const OpaqueFill&) = delete;

  private:
    GLboolean blend, alphaTest;
    GLint shadeModel;
};

void Level::SceneryInView(std::list<SceneryPicture*>* out, int camX, int camY, int w, int h) const {
    if (!scenery)
        return;
    // One pixel more each way: an object exactly on a dividing line of the index is missed by
    // a rectangle whose edge lies on that line.
    const PictureReach r = scenery_picture_reach();
    const auto clamp = [](int64_t v) {
        return int(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
    };
    scenery->GetObjects(out, clamp(int64_t(camX) - r.right - 1), clamp(int64_t(camY) - r.down - 1),
                        clamp(int64_t(camX) + w + r.left + 1), clamp(int64_t(camY) + h + r.up + 1));
}

void Level::Draw(BITMAP* bmp, int camX, int camY) {
    std::list<SceneryPicture*> inView;
    SceneryInView(&inView, camX, camY, SCREEN_W, SCREEN_H);
    for (SceneryPicture* o : inView)
        o->Draw(bmp, camX, camY);
    if (first) {
        make_terrain_colours();
        first = false;
    }
    const int n = int(heights.size());
    const int start = std::max(camX / COLUMN_WIDTH - 5, 0);
    const int last = std::min(n - 1, start + 7 + SCREEN_W / COLUMN_WIDTH);
    {
        const OpaqueFill opaque;
        gl_hold_polygons(true);
        TerrainRuns runs;
        for (int i = start; i < last; i++)
            draw_column(bmp, i, heights[i], heights[i + 1], kinds[i], camX, camY, runs);
        draw_bands(bmp, runs, camY);
        gl_hold_polygons(false);
    }
    // Only food that can show: a lying item far off the screen costs nothing.
    if (foodIndex.Size() != food.size())
        foodIndex.Rebuild(food);
    const int margin = food_widest_picture() / 2 + 1;
    for (const FoodIndex::Pick& p : foodIndex.ForDraw(camX, SCREEN_W, margin))
        if ((*p.slot)->OnScreen(camX, camY))
            (*p.slot)->Draw(bmp, camX, camY);
}

void Level::SpawnFood(int kind, int x, int y) {
    Food* a = new Food(x, y, kind);
    a->moving = true;
    a->collectable = false;
    const double speed = play_random.Draw(1000) * 0.25 + 500;
    const double angle = (play_random.Draw(360) / 5.0 + 235) / 180 * M_PI;
    a->vx = float(std::cos(angle) * speed);
    a->vy = float(std::sin(angle) * speed);
    food.push_back(a);
    foodIndex.Add(std::prev(food.end()));
}

void Level::AddFood(int x, int y, int kind) {
    food.push_back(new Food(x, y, kind));
    foodIndex.Add(std::prev(food.end()));
}

FoodEaten Level::UpdateFood(float dt, float pigX, float pigY) {
    FoodEaten eaten;
    if (foodIndex.Size() != food.size())
        foodIndex.Rebuild(food);
    // A lying item beyond the pig's reach would not change: only the others are updated, each
    // once and in list order.
    for (const FoodIndex::Pick& p : foodIndex.ForUpdate(pigX)) {
        Food* a = *p.slot;
        const FoodStep step = a->Update(dt, pigX, pigY);
        if (step == FoodStep::Eaten && a->kind >= FOOD_APPLE && a->kind <= FOOD_CARROT)
            eaten.count[a->kind] += 1;
        if (step != FoodStep::Keeps) {
            foodIndex.Remove(p);
            food.erase(p.slot);
            delete a;
        } else if (p.lying && a->moving) {
            foodIndex.StartedMoving(p);
        }
    }
    return eaten;
}

void Level::ReindexFood() {
    foodIndex.Rebuild(food);
}

void Level::ReplaceFood(const std::vector<Food>& items) {
    for (Food* a : food)
        delete a;
    food.clear();
    for (const Food& a : items)
        food.push_back(new Food(a));
    ReindexFood();
}

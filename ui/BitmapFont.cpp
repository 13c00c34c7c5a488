/*
 * Loads three palette PNG sheets into memory and draws single characters from them into a pixel
 * buffer. A PNG is decoded into a local PngRead, whose buffers pass to m_sheets only once the
 * whole image has been read. Drawing turns the character code into a sheet and a glyph number
 * through constant tables, then into a cell position, and blends that cell pixel by pixel. Glyph
 * numbers follow from the order of the groups and ranges in those tables, so the tables must agree
 * with the layout of the sheet images.
 */
#include "ui/BitmapFont.h"

#include <png.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

#include "graphics/PngRead.h"
#include "core/ArcFile.h"

namespace {

// The code map: each sheet is an ordered list of groups, a group a run of lead bytes sharing an
// ordered list of trail-byte ranges.
struct TrailRange {
    uint8_t first, last;
};
struct CodeGroup {
    uint8_t firstLead, lastLead;
    const TrailRange* ranges;
    int rangeCount;
};
struct SheetMap {
    // A lead byte within these bounds may still have no group: 0xEB passes for sheet 2, and
    // FindInSheet then refuses it.
    uint8_t firstLead, lastLead;   // the first test
    const CodeGroup* groups;
    int groupCount;
    int glyphs;
};

const TrailRange k81[] = {{0x40, 0x7E}, {0x80, 0xAC}, {0xB8, 0xBF}, {0xC8, 0xCE},
                          {0xDA, 0xE8}, {0xF0, 0xF7}, {0xFC, 0xFC}};
const TrailRange k82[] = {{0x4F, 0x58}, {0x60, 0x79}, {0x81, 0x9A}, {0x9F, 0xF1}};
const TrailRange k83[] = {{0x40, 0x7E}, {0x80, 0x96}, {0x9F, 0xB6}, {0xBF, 0xD6}};
const TrailRange k84[] = {{0x40, 0x60}, {0x70, 0x7E}, {0x80, 0x91}, {0x9F, 0xBE}};
const TrailRange kUpper[] = {{0x9F, 0xFC}};
const TrailRange kFull[] = {{0x40, 0x7E}, {0x80, 0xFC}};
const TrailRange k98Low[] = {{0x40, 0x72}};
const TrailRange kEA[] = {{0x40, 0x7E}, {0x80, 0xA4}};
const TrailRange kEE[] = {{0x40, 0x7E}, {0x80, 0xEC}, {0xEF, 0xFC}};

// Takes the element count with sizeof, so r must be the array itself, not a pointer to it.
#define RANGES(r) r, (int)(sizeof r / sizeof r[0])
const CodeGroup kSheet0[] = {
    {0x81, 0x81, RANGES(k81)}, {0x82, 0x82, RANGES(k82)},
    {0x83, 0x83, RANGES(k83)}, {0x84, 0x84, RANGES(k84)},
};
const CodeGroup kSheet1[] = {
    {0x88, 0x88, RANGES(kUpper)}, {0x89, 0x97, RANGES(kFull)}, {0x98, 0x98, RANGES(k98Low)},
};
const CodeGroup kSheet2[] = {
    {0x98, 0x98, RANGES(kUpper)}, {0x99, 0x9F, RANGES(kFull)}, {0xE0, 0xE9, RANGES(kFull)},
    {0xEA, 0xEA, RANGES(kEA)},    {0xED, 0xED, RANGES(kFull)}, {0xEE, 0xEE, RANGES(kEE)},
};
#undef RANGES

// The last number is the sum over the sheet's groups, 147 + 145 + 134 + 98 = 524 for sheet 0. It
// is not computed, so a change to a range must be carried over here. Lead 0x98 belongs to two
// sheets: trails up to 0x72 are in sheet 1, those from 0x9F in sheet 2.
const SheetMap kSheets[BFONT_SHEETS] = {
    {0x81, 0x84, kSheet0, 4, 524},
    {0x88, 0x98, kSheet1, 3, 2965},
    {0x98, 0xEE, kSheet2, 6, 3764},
};

int RangeSize(const TrailRange& r) { return r.last - r.first + 1; }

// Glyphs per lead byte of the group, 63 + 125 = 188 for kFull.
int GroupWidth(const CodeGroup& g)
{
    int n = 0;
    for (int i = 0; i < g.rangeCount; ++i)
        n += RangeSize(g.ranges[i]);
    return n;
}

// Glyph number of (lead, trail) in the sheet, or -1.
int FindInSheet(const SheetMap& sheet, uint8_t lead, uint8_t trail)
{
    // Sums the glyphs of the groups passed over. For 0x8A40 in sheet 1 the 0x88 group adds 94, the
    // full lead 0x89 adds 188, and the trail is the first of its range, which gives glyph 282.
    int count = 0;
    for (int i = 0; i < sheet.groupCount; ++i) {
        const CodeGroup& g = sheet.groups[i];
        int width = GroupWidth(g);
        if (lead < g.firstLead || lead > g.lastLead) {
            count += (g.lastLead - g.firstLead + 1) * width;
            continue;
        }
        int before = 0;
        for (int j = 0; j < g.rangeCount; ++j) {
            const TrailRange& r = g.ranges[j];
            if (trail >= r.first && trail <= r.last)
                return count + (lead - g.firstLead) * width + before + (trail - r.first);
            before += RangeSize(r);
        }
        // No lead byte stands in two groups of one sheet, so a trail outside this group's ranges
        // ends the search.
        return -1;
    }
    return -1;
}

// Largest sheet image accepted: far above the 16 x 236 cells of the biggest sheet.
enum { kMaxSheetSide = 1 << 15, kMaxSheetBytes = 64 << 20 };

// Holds what a read in progress owns, so that one call can free it at whatever step the read
// stops.
struct PngRead {
    png_structp png;
    png_infop info;
    uint8_t* pixels;
    uint8_t** rows;
};

void FreeRead(PngRead* r)
{
    if (r->png)
        png_destroy_read_struct(&r->png, r->info ? &r->info : nullptr, nullptr);
    free(r->pixels);
    free(r->rows);
    r->png = nullptr;
    r->info = nullptr;
    r->pixels = nullptr;
    r->rows = nullptr;
}

// The cleared rows pointer marks the sheet as absent, which DrawGlyphPixels tests before drawing.
void FreeSheet(GlyphSheet* s)
{
    free(s->pixels);
    free(s->rows);
    memset(s, 0, sizeof *s);
}

}  // namespace

CBitmapFont::CBitmapFont()
{
    // Release frees whatever these pointers hold, so they must be null before the first Load or
    // the destructor.
    memset(m_sheets, 0, sizeof m_sheets);
    m_nCellWidth = 0;
    m_nCellHeight = 0;
}

CBitmapFont::~CBitmapFont() { Release(); }

void CBitmapFont::Release()
{
    for (GlyphSheet& s : m_sheets)
        FreeSheet(&s);
    m_nCellWidth = 0;
    m_nCellHeight = 0;
}

bool CBitmapFont::Load(CArcFile* archive, const char* name0, const char* name1, const char* name2,
                       int cellWidth, int cellHeight)
{
    if (!name0 || !name1 || !name2 || cellWidth <= 0 || cellHeight <= 0)
        return false;
    Release();
    const char* names[BFONT_SHEETS] = {name0, name1, name2};
    for (int i = 0; i < BFONT_SHEETS; ++i) {
        if (!LoadSheet(archive, names[i], i)) {
            Release();
            return false;
        }
    }
    // Set only when all three sheets are in. Until then both sizes are 0 and the drawing loops do
    // nothing.
    m_nCellWidth = cellWidth;
    m_nCellHeight = cellHeight;
    return true;
}

bool CBitmapFont::LoadSheet(CArcFile* archive, const char* name, int sheet)
{
    if (!name || sheet < 0 || sheet >= BFONT_SHEETS)
        return false;
    FILE* stream = nullptr;
    // An entry found in the archive is final: if it does not decode, the file under ./Data is not
    // tried. The archive's stream is left open, while the one opened below is closed here.
    if (archive && archive->Seek(name, &stream, nullptr) && stream)
        return LoadSheetStream(stream, sheet);
    char path[512];
    int n = snprintf(path, sizeof path, "./Data/%s", name);
    if (n < 0 || (size_t)n >= sizeof path)
        return false;
    FILE* fp = fopen(path, "rb");
    if (!fp)
        return false;
    bool ok = LoadSheetStream(fp, sheet);
    fclose(fp);
    return ok;
}

bool CBitmapFont::LoadSheetStream(FILE* stream, int sheet)
{
    if (!stream || sheet < 0 || sheet >= BFONT_SHEETS)
        return false;
    // The image may begin in the middle of the stream, so its start is noted and restored after
    // the signature check, because libpng reads the signature again itself.
    long start = ftell(stream);
    png_byte signature[8];
    if (start < 0 || fread(signature, 1, 8, stream) != 8 || png_sig_cmp(signature, 0, 8) != 0)
        return false;
    if (fseek(stream, start, SEEK_SET) != 0)
        return false;

    PngRead r = {};
    r.png = imgPngCreateRead(kMaxSheetSide);
    if (!r.png)
        return false;
    r.info = png_create_info_struct(r.png);
    if (!r.info) {
        FreeRead(&r);
        return false;
    }
    // Only r (not a local of this frame) is touched after a longjmp.
    PngRead* volatile state = &r;
    // libpng reports an error by jumping back here, so each buffer allocated below is kept in r,
    // where FreeRead can reach it.
    if (setjmp(png_jmpbuf(r.png))) {
        FreeRead(state);
        return false;
    }
    png_init_io(r.png, stream);
    png_read_info(r.png, r.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(r.png, r.info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    // Only at 8 bits with a palette is each stored byte one pixel's index, which is what drawing
    // reads.
    if (depth != 8 || colorType != PNG_COLOR_TYPE_PALETTE || width == 0 || height == 0 ||
        width > kMaxSheetSide || height > kMaxSheetSide) {
        FreeRead(&r);
        return false;
    }
    size_t rowBytes = png_get_rowbytes(r.png, r.info);
    // Both factors are at most 32768 when they are multiplied, so the product is at most 2^30 and
    // cannot overflow.
    if (rowBytes < width || rowBytes > kMaxSheetSide || rowBytes * height > kMaxSheetBytes) {
        FreeRead(&r);
        return false;
    }
    r.pixels = (uint8_t*)malloc(rowBytes * height);
    r.rows = (uint8_t**)malloc(sizeof(uint8_t*) * height);
    if (!r.pixels || !r.rows) {
        FreeRead(&r);
        return false;
    }
    for (png_uint_32 i = 0; i < height; ++i)
        r.rows[i] = r.pixels + i * rowBytes;
    png_read_image(r.png, r.rows);
    png_read_end(r.png, nullptr);

    // The old sheet is dropped only now, so a failed read leaves it as it was. Clearing rows and
    // pixels in r hands the buffers over; otherwise FreeRead would free memory the sheet still
    // uses.
    GlyphSheet& s = m_sheets[sheet];
    FreeSheet(&s);
    s.width = (int32_t)width;
    s.height = (int32_t)height;
    s.rowBytes = (int32_t)rowBytes;
    s.rows = r.rows;
    s.pixels = r.pixels;
    r.rows = nullptr;
    r.pixels = nullptr;
    FreeRead(&r);
    return true;
}

void CBitmapFont::MapCode(uint8_t lead, uint8_t trail, int* sheet, int* glyph)
{
    // A miss in one sheet moves on to the next, which lead 0x98 needs: 0x989F fails in sheet 1 and
    // is glyph 0 of sheet 2.
    for (int i = 0; i < BFONT_SHEETS; ++i) {
        const SheetMap& m = kSheets[i];
        if (lead < m.firstLead || lead > m.lastLead)
            continue;
        int g = FindInSheet(m, lead, trail);
        if (g >= 0) {
            *sheet = i;
            *glyph = g;
            return;
        }
    }
    *sheet = BFONT_NO_SHEET;
    *glyph = 0;
}

int CBitmapFont::GlyphCount(int sheet)
{
    return sheet >= 0 && sheet < BFONT_SHEETS ? kSheets[sheet].glyphs : 0;
}

void CBitmapFont::DrawGlyphPixels(const PixelBuffer& dst, int x, int y, uint16_t code, int textR,
                                  int textG, int textB, int edgeR, int edgeG, int edgeB) const
{
    int sheet, glyph;
    MapCode((uint8_t)(code >> 8), (uint8_t)(code & 0xFF), &sheet, &glyph);
    if (sheet == BFONT_NO_SHEET || !dst.bits)
        return;
    const GlyphSheet& s = m_sheets[sheet];
    if (!s.rows)
        return;
    // Glyph 282 lies in column 10, row 17; with 24 x 24 cells its top-left is at (240, 408).
    int sx = (glyph % BFONT_CELLS_PER_ROW) * m_nCellWidth;
    int sy = (glyph / BFONT_CELLS_PER_ROW) * m_nCellHeight;
    for (int j = 0; j < m_nCellHeight; ++j) {
        int ty = y + j, fy = sy + j;
        // Clipping is done per row and per pixel, so a cell partly outside the buffer or the sheet
        // still draws the rest.
        if (ty < 0 || ty >= dst.height || fy >= s.height)
            continue;
        const uint8_t* src = s.rows[fy];
        uint32_t* row = pix_Row(dst, ty);
        for (int i = 0; i < m_nCellWidth; ++i) {
            int tx = x + i, fx = sx + i;
            if (tx < 0 || tx >= dst.width || fx >= s.width)
                continue;
            blt_BlendGlyphPixel(&row[tx], src[fx], textR, textG, textB, edgeR, edgeG, edgeB);
        }
    }
}

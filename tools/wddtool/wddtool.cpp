// wddtool <text> <out>   writes the definition file that the text describes
// wddtool -d <file>      prints a definition file in the text form
// wddtool -m <w> <h> <out_i.bmp>   writes a button's hit mask, every pixel of w x h a hit
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "WddText.h"

namespace {

bool ReadAll(const char* path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

int Usage()
{
    fprintf(stderr, "usage: wddtool <text> <out.wdd|out.sbd>\n       wddtool -d <file>\n"
                    "       wddtool -m <w> <h> <out_i.bmp>\n");
    return 2;
}

bool WriteAll(const char* path, const std::vector<uint8_t>& bytes)
{
    FILE* out = fopen(path, "wb");
    bool ok = out && fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out && fclose(out) != 0)
        ok = false;
    if (!ok)
        fprintf(stderr, "wddtool: cannot write %s\n", path);
    return ok;
}

void Put32(std::vector<uint8_t>* v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        (*v)[at + i] = (uint8_t)(x >> (8 * i));
}

// A 1-bit bottom-up BMP (black, white palette) with every bit set: the whole cell takes clicks.
std::vector<uint8_t> FullMask(int w, int h)
{
    const uint32_t kHeaders = 14 + 40 + 8;
    size_t stride = (size_t)(((w + 31) / 8) & ~3);
    std::vector<uint8_t> v(kHeaders + stride * (size_t)h, 0);
    v[0] = 'B';
    v[1] = 'M';
    Put32(&v, 2, (uint32_t)v.size());
    Put32(&v, 10, kHeaders);
    Put32(&v, 14, 40);
    Put32(&v, 18, (uint32_t)w);
    Put32(&v, 22, (uint32_t)h);
    v[26] = 1;    // planes
    v[28] = 1;    // bits per pixel
    Put32(&v, 34, (uint32_t)(stride * (size_t)h));
    Put32(&v, 58, 0x00FFFFFF);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v[kHeaders + stride * (size_t)y + (size_t)(x >> 3)] |= (uint8_t)(0x80 >> (x & 7));
    return v;
}

int WriteMask(const char* width, const char* height, const char* path)
{
    int w = atoi(width), h = atoi(height);
    if (w <= 0 || h <= 0 || w > 800 || h > 600) {
        fprintf(stderr, "wddtool: a mask is 1 to 800 by 1 to 600 pixels\n");
        return 1;
    }
    return WriteAll(path, FullMask(w, h)) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && strcmp(argv[1], "-m") == 0)
        return WriteMask(argv[2], argv[3], argv[4]);
    if (argc != 3)
        return Usage();
    std::string in;
    bool describe = strcmp(argv[1], "-d") == 0;
    const char* source = describe ? argv[2] : argv[1];
    if (!ReadAll(source, &in)) {
        fprintf(stderr, "wddtool: cannot read %s\n", source);
        return 1;
    }
    if (describe) {
        std::string text;
        if (!wddtextDescribe(std::vector<uint8_t>(in.begin(), in.end()), &text)) {
            fprintf(stderr, "wddtool: %s is no definition file\n", source);
            return 1;
        }
        fputs(text.c_str(), stdout);
        return 0;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!wddtextCompile(in, &bytes, &error)) {
        fprintf(stderr, "wddtool: %s: %s\n", source, error.c_str());
        return 1;
    }
    return WriteAll(argv[2], bytes) ? 0 : 1;
}

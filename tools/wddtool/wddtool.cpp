// wddtool <text> <out>   writes the definition file that the text describes
// wddtool -d <file>      prints a definition file in the text form
#include <stdio.h>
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
    fprintf(stderr, "usage: wddtool <text> <out.wdd|out.sbd>\n       wddtool -d <file>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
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
    FILE* out = fopen(argv[2], "wb");
    if (!out || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || fclose(out) != 0) {
        fprintf(stderr, "wddtool: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

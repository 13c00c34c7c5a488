// yxasm: assembles the readable text form of YX bytecode into a ".YX" file.
//   yxasm [--sjis] INPUT [-o OUTPUT]
// The input is UTF-8 (turned into Shift-JIS) unless --sjis says it is Shift-JIS already; the
// output defaults to the input's name with ".YX" in place of its extension.
#include "tools/yxasm/YxAsm.h"

#include <errno.h>
#include <iconv.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

bool ReadFile(const char* path, std::string* out)
{
    FILE* fp = fopen(path, "rb");
    if (!fp)
        return false;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), fp)) > 0)
        out->append(buf, n);
    bool ok = !ferror(fp);
    fclose(fp);
    return ok;
}

// UTF-8 to Shift-JIS (code page 932); false at the first byte that does not convert.
bool ToSjis(const std::string& in, std::string* out, size_t* badAt)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == (iconv_t)-1)
        return false;
    std::vector<char> buf(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == (size_t)-1) {
        *badAt = in.size() - srcLeft;
        return false;
    }
    out->assign(buf.data(), buf.size() - dstLeft);
    return true;
}

int Usage()
{
    fprintf(stderr, "usage: yxasm [--sjis] INPUT [-o OUTPUT.YX]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* input = nullptr;
    std::string output;
    bool sjis = false;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--sjis") == 0)
            sjis = true;
        else if (strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            output = argv[++i];
        else if (!input && argv[i][0] != '-')
            input = argv[i];
        else
            return Usage();
    }
    if (!input)
        return Usage();
    if (output.empty()) {
        output = input;
        size_t slash = output.find_last_of('/');
        size_t dot = output.find_last_of('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            output.erase(dot);
        output += ".YX";
    }
    std::string text;
    if (!ReadFile(input, &text)) {
        fprintf(stderr, "yxasm: cannot read %s: %s\n", input, strerror(errno));
        return 1;
    }
    if (!sjis) {
        std::string converted;
        size_t badAt = 0;
        if (!ToSjis(text, &converted, &badAt)) {
            int line = 1;
            for (size_t i = 0; i < badAt && i < text.size(); ++i)
                line += text[i] == '\n';
            fprintf(stderr, "%s:%d: not UTF-8 text that Shift-JIS can hold\n", input, line);
            return 1;
        }
        text.swap(converted);
    }
    std::vector<uint8_t> image;
    std::string error;
    if (!yxasmAssemble(text.data(), text.size(), &image, &error)) {
        fprintf(stderr, "%s:%s\n", input, error.c_str() + 5);   // "line N: ..." as "N: ..."
        return 1;
    }
    FILE* fp = fopen(output.c_str(), "wb");
    bool ok = fp && fwrite(image.data(), 1, image.size(), fp) == image.size();
    if (fp)
        ok = (fclose(fp) == 0) && ok;
    if (!ok) {
        fprintf(stderr, "yxasm: cannot write %s\n", output.c_str());
        remove(output.c_str());
        return 1;
    }
    return 0;
}

// Renders a drawing stream file to a PNG, the way the view paints its page, so that a person can
// look at what the engine draws.
//
//   render_stream STREAM OUTPUT.png [--zoom Z] [--white] [--selected N] [--size WxH]
//
// --white draws on the white drawing board instead of the page colour; --selected passes N as the
// selection count (default: the records in state 1 that the current drawing shows); --size sets the
// page in pixels (default 1123 x 794, an A4 landscape page at 96 pixels per inch, times the zoom).

#include "support/RenderedStream.h"

#include "platform/base/Files.h"
#include "platform/base/Numbers.h"

#include <cstdio>
#include <cstring>
#include <string>


namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: render_stream STREAM OUTPUT.png [--zoom Z] [--white] [--selected N] [--size WxH]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return Usage();
    }
    double zoom = 1.0;
    bool white = false;
    long long selected = -1;
    int width = 0, height = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--white") {
            white = true;
        } else if (option == "--zoom" && i + 1 < argc) {
            zoom = ParseDoubleCLocale(argv[++i]);
        } else if (option == "--selected" && i + 1 < argc) {
            selected = ParseIntegerCLocale(argv[++i]);
        } else if (option == "--size" && i + 1 < argc) {
            const char* end = nullptr;
            width = static_cast<int>(ParseIntegerCLocale(argv[++i], &end));
            height = end != nullptr && *end == 'x' ? static_cast<int>(ParseIntegerCLocale(end + 1)) : 0;
        } else {
            return Usage();
        }
    }
    if (!(zoom > 0.0 && zoom <= 16.0)) {
        std::fprintf(stderr, "render_stream: the zoom must lie in (0, 16]\n");
        return 2;
    }
    if (width <= 0 || height <= 0) {
        width = TruncateToInt(1123 * zoom);
        height = TruncateToInt(794 * zoom);
    }
    if (width > 20000 || height > 20000) {
        std::fprintf(stderr, "render_stream: the page is too large\n");
        return 2;
    }

    CFile file;
    CFileException error;
    if (!file.Open(argv[1], CFile::modeRead | CFile::typeBinary, &error)) {
        std::fprintf(stderr, "render_stream: cannot open %s\n", argv[1]);
        return 1;
    }
    CMemFile store;
    char buffer[65536];
    for (UINT got; (got = file.Read(buffer, sizeof(buffer))) > 0;) {
        store.Write(buffer, got);
    }
    file.Close();

    const uint64_t count = selected >= 0 ? static_cast<uint64_t>(selected) : CountSelectedRecords(store);
    RenderPage page(width, height, white);
    page.Draw(store, zoom, count);
    if (!page.SavePng(argv[2])) {
        std::fprintf(stderr, "render_stream: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// mdprobe spectrum: runs the spectrum view's timer ticks on given band values and writes its
// pixel buffer as a BMP file.
#include "Command.h"
#include "engine/Mp3Decoder.h"
#include "spectrum/SpectrumView.h"

#include <QApplication>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Accepts a whole decimal string within lo..hi, both ends included, and leaves *out alone on
// failure. "12x" fails because *end is 'x', and an empty string fails because end has not moved
// from s.
bool ParseInt(const char* s, long lo, long hi, int* out) {
    char* end = nullptr;
    // strtol reports an out-of-range number only through errno and does not clear it on success,
    // so an old error would otherwise reject a good number.
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (errno || end == s || *end || v < lo || v > hi)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// One input line: 32 band values, or "-" for no decoder. False on anything else.
bool ParseTick(const std::string& line, bool* noDecoder, int bands[32]) {
    const char* p = line.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    // Tells the lone "-" from a negative first value: in "-5 ..." p[1] is '5', so the line falls
    // through to the number loop.
    if (p[0] == '-' && (p[1] == 0 || p[1] == ' ' || p[1] == '\t')) {
        for (const char* q = p + 1; *q; ++q)
            if (*q != ' ' && *q != '\t')
                return false;
        *noDecoder = true;
        return true;
    }
    *noDecoder = false;
    for (int i = 0; i < 32; ++i) {
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(p, &end, 10);
        // A line with too few values ends here, since strtol at the end of the text leaves end ==
        // p. The range test matters where long is 64 bits wide, and the last test rejects
        // separators such as the comma in "1,2". Bands before the bad value have already been
        // overwritten by then.
        if (end == p || errno || v < INT32_MIN || v > INT32_MAX ||
            (*end && *end != ' ' && *end != '\t'))
            return false;
        bands[i] = static_cast<int>(v);
        p = end;
    }
    // Only blanks may follow the 32nd value, so a 33rd one makes the line invalid.
    for (; *p; ++p)
        if (*p != ' ' && *p != '\t')
            return false;
    return true;
}

// Returns a last line that has no newline, and gives false once the input has ended with no text
// left. An empty line in the middle counts as a line and is then refused by ParseTick. The
// character is held in an int so that EOF stays distinct from a byte of 0xFF.
bool ReadLine(std::string* line) {
    line->clear();
    int c;
    while ((c = std::getchar()) != EOF && c != '\n')
        line->push_back(static_cast<char>(c));
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return c != EOF || !line->empty();
}

// Low byte first whatever the host's byte order, as BMP wants it: Put32 of 54 appends 36 00 00 00
// in hex.
void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

} // namespace

static int Spectrum(int argc, char** argv) {
    int w = 0, h = 0, ticks = 0;
    if (argc != 4 || !ParseInt(argv[1], 1, 4096, &w) || !ParseInt(argv[2], 1, 4096, &h) ||
        !ParseInt(argv[3], 0, 10000000, &ticks)) {
        std::fprintf(stderr, "usage: mdprobe spectrum W H TICKS < BANDS > BMP  (W, H 1..4096)\n");
        return 2;
    }
    // Has to be set before the QApplication is constructed, which picks its platform then; with it
    // the command runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    char name[] = "mdprobe";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);

    int status = 0;
    {
        CWnd top; // never shown: the ticks are run here, not by the timer
        top.CreateEx(0, nullptr, "mdprobe", WS_POPUP, CRect(0, 0, w, h), nullptr, 0);
        CSpectrumView view;
        if (!view.Create(nullptr, "Play View", WS_CHILD | WS_VISIBLE, CRect(0, 0, w, h), &top, 0)) {
            std::fprintf(stderr, "mdprobe spectrum: the view cannot be created\n");
            return 1;
        }
        auto decoder = std::make_unique<CMp3Decoder>();
        std::string line;
        for (int t = 0; t < ticks; ++t) {
            bool none = false;
            int bands[32];
            // One line is used up per tick. A short or bad input sets status to 1, and then no
            // picture is written at all, so stdout never holds a BMP from a partial run. With
            // TICKS 0 no input is read and the view's first buffer is written.
            if (!ReadLine(&line)) {
                std::fprintf(stderr, "mdprobe spectrum: input ended after %d of %d ticks\n", t,
                             ticks);
                status = 1;
                break;
            }
            if (!ParseTick(line, &none, bands)) {
                std::fprintf(stderr,
                             "mdprobe spectrum: line %d: want 32 integers or '-', got \"%s\"\n",
                             t + 1, line.c_str());
                status = 1;
                break;
            }
            // All bands are stored before the tick that reads them. After a "-" line the decoder
            // keeps its earlier values, but the view is given no decoder for that tick.
            if (!none)
                for (int i = 0; i < 32; ++i)
                    decoder->m_nBands[i].store(bands[i], std::memory_order_relaxed);
            view.SetDecoder(none ? nullptr : decoder.get());
            view.SendMessage(WM_TIMER, CSpectrumView::kTimerId, 0);
        }
        // The decoder is declared after the view and so is destroyed first; the view must let go
        // of it here, on the early exits from the loop as well.
        view.SetDecoder(nullptr);
        if (status == 0) {
            const int bw = view.GetDibWidth(), bh = view.GetDibHeight();
            // Rows are padded to a multiple of 4 bytes: a width of 5 gives (15 + 3) / 4 * 4 = 16,
            // and a width of 4 gives 12 with no padding.
            const uint32_t stride = static_cast<uint32_t>(bw * 3 + 3) / 4 * 4;
            const uint32_t pixels = stride * static_cast<uint32_t>(bh);
            std::string out;
            out += "BM";
            // The 14-byte file header is made here. For a 2 x 2 picture the stride is 8 and pixels
            // is 16, so the file size comes to 70.
            Put32(out, 14 + 40 + pixels);
            Put32(out, 0);
            Put32(out, 14 + 40);
            // Relies on GetDib pointing at a 40-byte info header with the pixel rows directly
            // behind it; both are copied as they stand.
            out.append(reinterpret_cast<const char*>(view.GetDib()), 40 + pixels);
            // fwrite may only fill the stream's buffer, so a full disk can first show up in the
            // flush.
            if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() ||
                std::fflush(stdout) != 0) {
                std::fprintf(stderr, "mdprobe spectrum: cannot write the picture\n");
                status = 1;
            }
        }
    }
    return status;
}

MDPROBE_COMMAND(spectrum, "spectrum",
                "W H TICKS < BANDS > BMP  spectrum view ticks on 32 band values per line ('-': "
                "no decoder), then its pixel buffer as a 24-bit BMP",
                Spectrum);

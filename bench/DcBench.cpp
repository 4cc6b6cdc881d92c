// What one paint of each skin element costs in the drawing context: a masked 16 x 16
// button image, the 362 x 186 background copy, the spectrum's 352 x 92 DIB and a row's text,
// each on a target at device pixel ratio 1 and 2 (the argument); sources stay at 1, as the
// skin bitmaps do.
#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

struct Target {
    HBITMAP bitmap;
    CDC dc;
    HBITMAP old;
    Target(int w, int h, int scale = 1) : bitmap(CreateBitmap(w * scale, h * scale, 1, 32)) {
        bitmap->image.setDevicePixelRatio(scale);
        dc.CreateCompatibleDC(nullptr);
        old = dc.SelectObject(bitmap);
    }
    ~Target() {
        dc.SelectObject(old);
        DeleteObject(bitmap);
    }
};

void BM_MaskedImage16(benchmark::State& state) {
    Target dst(362, 186, static_cast<int>(state.range(0))), image(16, 16);
    HBITMAP mask = CreateBitmap(16, 16, 1, 1);
    CDC m;
    m.CreateCompatibleDC(nullptr);
    HBITMAP om = m.SelectObject(mask);
    dst.dc.SetBkColor(RGB(255, 255, 255));
    dst.dc.SetTextColor(RGB(0, 0, 0));
    for (auto _ : state) {
        dst.dc.BitBlt(161, 164, 16, 16, &m, 0, 0, SRCAND);
        dst.dc.BitBlt(161, 164, 16, 16, &image.dc, 0, 0, SRCPAINT);
    }
    m.SelectObject(om);
    DeleteObject(mask);
}
BENCHMARK(BM_MaskedImage16)->Arg(1)->Arg(2);

void BM_Background362x186(benchmark::State& state) {
    Target dst(362, 186, static_cast<int>(state.range(0))), src(362, 186);
    for (auto _ : state)
        dst.dc.BitBlt(0, 0, 362, 186, &src.dc, 0, 0, SRCCOPY);
}
BENCHMARK(BM_Background362x186)->Arg(1)->Arg(2);

void BM_SpectrumDib352x92(benchmark::State& state) {
    Target dst(352, 92, static_cast<int>(state.range(0)));
    const int w = 352, h = 92;
    std::vector<uint8_t> block(40 + static_cast<size_t>(w * 3) * h, 0x40);
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    info->bmiHeader = BITMAPINFOHEADER{40, w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(dst.dc.StretchDIBits(0, 0, w, h, 0, 0, w, h, block.data() + 40,
                                                      info, DIB_RGB_COLORS, SRCCOPY));
}
BENCHMARK(BM_SpectrumDib352x92)->Arg(1)->Arg(2);

void BM_RowText(benchmark::State& state) {
    Target dst(360, 14, static_cast<int>(state.range(0)));
    CRect rc(4, 0, 306, 14);
    for (auto _ : state) {
        CRect r = rc;
        dst.dc.DrawText("Artist - A rather long track title that is cut", &r,
                        DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS);
    }
}
BENCHMARK(BM_RowText)->Arg(1)->Arg(2);

// A list's title of 16 KiB cut to its row (it was cut one character at a time).
void BM_RowTextSixteenKib(benchmark::State& state) {
    Target dst(360, 14);
    CRect rc(4, 0, 306, 14);
    const std::string title(16384, 'W');
    for (auto _ : state) {
        CRect r = rc;
        dst.dc.DrawText(title, &r, DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS);
    }
}
BENCHMARK(BM_RowTextSixteenKib)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

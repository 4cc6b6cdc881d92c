/*
 * Runs CMp3Decoder or the mpg123 program over a file and returns both results as interleaved
 * 16-bit stereo, so that tests can compare them value by value with Psnr. The rest supplies files:
 * fixture paths, whole-file reads and writes, and a temporary directory that lives as long as its
 * object.
 */
#include "DecodeHelpers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace dectest {

std::string Fixture(const std::string& name) {
    return std::string(MELODECK_FIXTURES) + "/mp3/" + name;
}

Decoded DecodeFile(const std::string& path, unsigned blockBytes, int maxBlocks) {
    auto d = std::make_unique<CMp3Decoder>();
    d->Open(path.c_str());
    Decoded r;
    r.open = d->m_bOpen.load() == 1;
    // Rate and mode come from the frame header, which is read only after a successful open;
    // otherwise both stay 0.
    r.rate = r.open ? d->m_Frame.header.samplerate : 0;
    r.mode = r.open ? int(d->m_Frame.header.mode) : 0;
    r.duration = d->m_nDuration.load();
    r.vbrFrames = d->VbrFrames();
    r.total = d->TotalSamples();
    r.audioStart = d->AudioStart();
    r.junk = d->JunkBytes();
    if (r.open) {
        // Dividing before multiplying by 4 keeps the block at whole stereo samples: 44100 / 15 * 4
        // is 11760 bytes, or 2940 samples per channel.
        if (blockBytes == 0)
            blockBytes = (r.rate ? r.rate : 44100) / 15 * 4;
        std::vector<char> block(blockBytes);
        for (int i = 0; i < maxBlocks && d->m_bEndOfStream.load() == 0; ++i) {
            // A fill comes back short when a step gave up on a stretch without frames; the
            // player then asks again for the rest, and so does this.
            for (unsigned got = 0; got < blockBytes;) {
                const unsigned more = d->FillBuffer(block.data() + got, blockBytes - got);
                r.shortFills += more < blockBytes - got;
                got += more;
            }
            const auto* s = reinterpret_cast<const unsigned char*>(block.data());
            // Low byte first, through unsigned char so that no sign spreads into the high byte: FE
            // FF gives -2.
            for (unsigned j = 0; j + 1 < blockBytes; j += 2)
                r.pcm.push_back(int16_t(uint16_t(s[j] | s[j + 1] << 8)));
        }
    }
    // Read after the loop, so these describe the state the decoding ended in.
    r.frames = d->Frames();
    r.elapsed = d->m_nElapsed.load();
    r.endOfStream = d->m_bEndOfStream.load() == 1;
    return r;
}

std::vector<int16_t> Mpg123(const std::string& path, bool gapless) {
    const std::string cmd = std::string("mpg123 -q ") + (gapless ? "--gapless" : "--no-gapless") +
                            " --stereo -s '" + path + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        throw std::runtime_error("cannot run mpg123");
    std::vector<int16_t> out;
    unsigned char buf[8192];
    size_t got;
    // fread returns less than asked only at the end or on an error, and 8192 is even, so no value
    // is split between two reads.
    while ((got = std::fread(buf, 1, sizeof buf, p)) > 0)
        for (size_t j = 0; j + 1 < got; j += 2)
            out.push_back(int16_t(uint16_t(buf[j] | buf[j + 1] << 8)));
    pclose(p);
    return out;
}

// A file that cannot be opened gives an empty vector.
std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mdtest-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so tmpl holds the real path afterwards.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    path = tmpl;
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without throwing a filesystem error out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

double Psnr(const int16_t* got, const int16_t* ref, size_t count, int* maxDiff) {
    double se = 0;
    int worst = 0;
    for (size_t i = 0; i < count; ++i) {
        const int d = int(got[i]) - int(ref[i]);
        se += double(d) * d;
        worst = std::max(worst, std::abs(d));
    }
    if (maxDiff)
        *maxDiff = worst;
    if (count == 0)
        return 0;
    const double mse = se / double(count);
    // Equal data would divide by zero, so 200 stands for it. A difference of 1 in every value
    // gives about 90.3 dB.
    return mse == 0 ? 200.0 : 10.0 * std::log10(32767.0 * 32767.0 / mse);
}

} // namespace dectest

/*
 * Round-trip tests of CMp3Info against files built byte by byte, plus a table of real MP3 files
 * with known tags. Most cases write audio bytes with or without a 128-byte ID3v1 tag at the end,
 * open the file, then read or change the tag through one CMp3Info. Written results are checked on
 * the raw file after Close, not just through the getters, so misplaced or extra bytes show up.
 * Texts cross the interface as UTF-8 but sit in the file as CP936, which is why widths are counted
 * in CP936 bytes throughout.
 */
#include "TagBytes.h"
#include "TempFolder.h"
#include "trackinfo/Mp3Info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

struct ReadCase {
    const char* name;
    std::string titleField; // raw bytes of the title field
    std::string expected;   // GetTitle(), UTF-8
};

TEST(Mp3InfoTag, TitleFieldsReadAsTheyEndAndTrimmed) {
    // The explicit length 9 keeps the embedded zero and "junk" in the string; a plain literal
    // would end at the zero and test nothing. In the broken GBK row, 0x81 is a lead byte with no
    // trail byte after it, so it becomes U+FFFD, which is EF BF BD in UTF-8.
    const ReadCase cases[] = {
        {"zero-terminated", "Song", "Song"},
        {"full width without zero", std::string(30, 'x'), std::string(30, 'x')},
        {"padded with blanks", "  Song  ", "Song"},
        {"tabs and line ends", "\t\r\nSong\v\f", "Song"},
        {"bytes after the zero dropped", std::string("Song\0junk", 9), "Song"},
        {"CP936 text as UTF-8", "\xC4\xE3\xBA\xC3", "你好"},
        {"broken GBK byte replaced", "A\x81", "A\xEF\xBF\xBD"},
        {"empty", "", ""},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir / "t.mp3";
        TagFields t;
        t.title = c.titleField;
        WriteFile(path, AudioBytes(1000) + TagBytes(t));
        CMp3Info info;
        ASSERT_TRUE(info.Open(path, true));
        ASSERT_TRUE(info.ReadTag());
        EXPECT_EQ(info.GetTitle(), c.expected);
    }
}

// The defaults let rows without a tag stop after hasTag; their text fields are never compared.
struct RealTag {
    const char* file;
    bool hasTag;
    const char *title = "", *artist = "", *album = "", *year = "", *comment = "";
    int genre = 0;
};

TEST(Mp3InfoTag, RealFilesFromMutagen) {
    const RealTag cases[] = {
        {"silence-44-s.mp3", true, "Silence", "piman", "Quod Libet Test Data", "2004", "", 255},
        {"silence-44-s-v1.mp3", true, "Silence", "piman", "Quod Libet Test Data", "2004", "", 50},
        {"id3v1v2-combined.mp3", true, "cosmic american", "Anais Mitchell", "Hymns for the Exiled",
         "1337", "v1 comment", 255},
        {"apev2-lyricsv2.mp3", true, "A song", "Auth", "", "0", "", 35},
        {"audacious-trailing-id32-id31.mp3", false},
        {"no-tags.mp3", false},
        {"emptyfile.mp3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CMp3Info info;
        // Open must succeed even for the empty file. Having no tag is reported by ReadTag, not by
        // Open.
        ASSERT_TRUE(info.Open(std::string(MELODECK_TESTDATA) + "/mp3-mutagen/" + c.file, true));
        ASSERT_EQ(info.ReadTag(), c.hasTag);
        if (!c.hasTag)
            continue;
        EXPECT_EQ(info.GetTitle(), c.title);
        EXPECT_EQ(info.GetArtist(), c.artist);
        EXPECT_EQ(info.GetAlbum(), c.album);
        EXPECT_EQ(info.GetYear(), c.year);
        EXPECT_EQ(info.GetComment(), c.comment);
        EXPECT_EQ(info.GetGenre(), c.genre);
    }
}

// One object is opened on two files in a row without Close between them. After the failed ReadTag
// the getters still return the first file's texts, so a caller has to check the result of ReadTag
// before showing them.
TEST(Mp3InfoTag, FailedReadKeepsTheValuesOfTheLastTag) {
    TempFolder dir;
    TagFields t;
    t.title = "First";
    WriteFile(dir / "a.mp3", AudioBytes(500) + TagBytes(t));
    WriteFile(dir / "b.mp3", AudioBytes(500));
    CMp3Info info;
    ASSERT_TRUE(info.Open(dir / "a.mp3", true));
    ASSERT_TRUE(info.ReadTag());
    ASSERT_TRUE(info.Open(dir / "b.mp3", true));
    EXPECT_FALSE(info.ReadTag());
    EXPECT_EQ(info.GetTitle(), "First");
}

TEST(Mp3InfoTag, WritingAppendsATagToAFileWithoutOne) {
    TempFolder dir;
    std::string path = dir / "new.mp3";
    const std::string audio = AudioBytes(3000);
    WriteFile(path, audio);
    CMp3Info info;
    ASSERT_TRUE(info.Open(path, false));
    // A failed read does not prevent writing: the setters and WriteTag below then build a fresh
    // tag.
    EXPECT_FALSE(info.ReadTag());
    info.SetTitle("标题");
    info.SetArtist("Artist");
    info.SetAlbum("");
    info.SetYear("1999");
    info.SetComment("c");
    ASSERT_TRUE(info.WriteTag());
    // Written again before closing: the tag it appended is overwritten, not appended
    // again, and keeps the genre it was given.
    ASSERT_TRUE(info.WriteTag());
    info.Close();

    std::string bytes = ReadFile(path);
    // With 3000 audio bytes the file must be 3128 bytes long. A second append by the repeated
    // WriteTag would make it 3256.
    ASSERT_EQ(bytes.size(), audio.size() + 128);
    EXPECT_EQ(bytes.substr(0, audio.size()), audio);
    TagFields t;
    t.title = "\xB1\xEA\xCC\xE2"; // 标题 in CP936
    t.artist = "Artist";
    t.year = "1999";
    t.comment = "c";
    t.genre = 255; // no genre
    EXPECT_EQ(bytes.substr(audio.size()), TagBytes(t));

    ASSERT_TRUE(info.Open(path, true));
    // The title set earlier would survive a failed read, so this result must hold before GetTitle
    // says anything about the file.
    ASSERT_TRUE(info.ReadTag());
    EXPECT_EQ(info.GetTitle(), "标题");
}

// Setting a text equal to what the getter returned must count as no change. The artist "  Spaced
// " reads as "Spaced", and setting "Spaced" back must leave the blanks in the file; likewise the
// comment set back as 28 letters must not wipe the track number behind it.
TEST(Mp3InfoTag, RewritingKeepsSizeGenreAndUntouchedFieldsByteForByte) {
    TempFolder dir;
    std::string path = dir / "tagged.mp3";
    TagFields t;
    t.title = std::string("Old\0\x7F\x7F", 6); // bytes after the zero
    t.artist = "  Spaced  ";                   // shown trimmed, kept as written
    t.album = "\xC4\xE3";                      // CP936
    t.year = "2004";
    t.comment = std::string(28, 'c') + '\0' + '\x07'; // ID3v1.1 track number 7
    t.genre = 17;
    const std::string audio = AudioBytes(4000);
    WriteFile(path, audio + TagBytes(t));

    CMp3Info info;
    ASSERT_TRUE(info.Open(path, false));
    ASSERT_TRUE(info.ReadTag());
    // The file information dialog shows trimmed texts and sets them all back.
    info.SetTitle("New");
    info.SetArtist(info.GetArtist());
    info.SetAlbum(info.GetAlbum());
    info.SetYear(info.GetYear());
    info.SetComment(info.GetComment());
    ASSERT_TRUE(info.WriteTag());
    info.Close();

    std::string bytes = ReadFile(path);
    ASSERT_EQ(bytes.size(), audio.size() + 128);
    EXPECT_EQ(bytes.substr(0, audio.size()), audio);
    // Only the title differs from the old tag. Its field must be padded afresh, so the two 0x7F
    // bytes that followed the old zero are gone.
    TagFields expected = t;
    expected.title = "New";
    EXPECT_EQ(bytes.substr(audio.size()), TagBytes(expected));
}

struct GenreCase {
    const char* name;
    bool hasTag;
    // Ignored when hasTag is false, because no tag is put into the file then.
    unsigned char genre; // of the tag already in the file
    unsigned char written;
};

// Genre 0 is a real genre (Blues), while 255 stands for none. A rewrite therefore has to carry 0
// over as it is and may use 255 only for a tag it creates or one that already held it.
TEST(Mp3InfoTag, GenreByteWritten) {
    const GenreCase cases[] = {
        {"a new tag has none", false, 0, 255},
        {"Blues kept", true, 0, 0},
        {"Rock kept", true, 17, 17},
        {"none kept", true, 255, 255},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir / "g.mp3";
        TagFields t;
        t.genre = c.genre;
        WriteFile(path, AudioBytes(700) + (c.hasTag ? TagBytes(t) : ""));
        CMp3Info info;
        ASSERT_TRUE(info.Open(path, false));
        EXPECT_EQ(info.ReadTag(), c.hasTag);
        info.SetTitle("T");
        ASSERT_TRUE(info.WriteTag());
        info.Close();
        std::string bytes = ReadFile(path);
        // Both paths end at 700 + 128 = 828 bytes: a new tag is appended, an existing one is
        // overwritten in place.
        ASSERT_EQ(bytes.size(), 828u);
        // Genre is the last byte of the tag and so of the file. Without the cast, 255 would
        // compare as -1 where char is signed.
        EXPECT_EQ(static_cast<unsigned char>(bytes.back()), c.written);
    }
}

struct CommentCase {
    const char* name;
    std::string oldComment; // the 30 bytes in the file
    std::string newComment; // UTF-8 set by the program
    std::string written;    // the 30 bytes written
};

// An ID3v1.1 track number sits in the last comment byte, marked by a zero just before it, which
// leaves 28 bytes of text. The number survives a new comment of up to 28 bytes; a longer one takes
// the full 30 bytes and the number is lost.
TEST(Mp3InfoTag, NewCommentKeepsTheTrackNumberWhenItFits) {
    // 4 + 25 + 1 = 30 bytes, so byte 28 is zero and byte 29 holds track 7.
    const std::string track7 = std::string("old\0", 4) + std::string(25, '\0') + '\x07';
    std::string han14, han14bytes;
    // Each of these characters takes two bytes in CP936 but three in UTF-8. Fourteen of them are
    // 28 bytes in the file and 42 in the string passed in, so a fit measured on the UTF-8 length
    // would wrongly drop the track.
    for (int i = 0; i < 14; ++i) {
        han14 += "汉";
        han14bytes += "\xBA\xBA";
    }
    const CommentCase cases[] = {
        {"short comment", track7, "new", Field("new", 28) + std::string("\0\x07", 2)},
        {"28 bytes fit", track7, std::string(28, 'n'), std::string(28, 'n') + '\0' + '\x07'},
        {"14 double-byte characters fit", track7, han14, han14bytes + '\0' + '\x07'},
        {"29 bytes take the track's place", track7, std::string(29, 'n'),
         std::string(29, 'n') + '\0'},
        {"30 bytes fill the field", track7, std::string(30, 'n'), std::string(30, 'n')},
        {"emptied comment", track7, "", Field("", 28) + std::string("\0\x07", 2)},
        {"ID3v1.0 comment text is not a track", std::string(30, 'o'), "new", Field("new", 30)},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir / "c.mp3";
        TagFields t;
        t.title = "Title";
        t.comment = c.oldComment;
        WriteFile(path, AudioBytes(600) + TagBytes(t));
        CMp3Info info;
        ASSERT_TRUE(info.Open(path, false));
        ASSERT_TRUE(info.ReadTag());
        info.SetComment(c.newComment);
        ASSERT_TRUE(info.WriteTag());
        info.Close();
        std::string bytes = ReadFile(path);
        ASSERT_EQ(bytes.size(), 728u);
        // The comment starts 97 bytes into the tag: 3 for "TAG", 30 each for title, artist and
        // album, and 4 for the year.
        EXPECT_EQ(bytes.substr(600 + 97, 30), c.written);
        // The title was not set here, so the marker and title field must come through unchanged.
        EXPECT_EQ(bytes.substr(600, 33), "TAG" + Field("Title", 30));
    }
}

struct CutCase {
    const char* name;
    std::string text;     // UTF-8 set by the program
    std::string expected; // bytes in the 30-byte field before the zero padding
};

// The cut is made after conversion and only between characters. "a" plus 15 double-byte characters
// needs 31 bytes, so the last one is dropped whole: 1 + 28 = 29 bytes remain and the 30th is zero.
// The four UTF-8 bytes of the emoji are one character and give a single "?".
TEST(Mp3InfoTag, ChangedTextIsCutToTheFieldWidthInCp936Bytes) {
    std::string han15, han15bytes;
    for (int i = 0; i < 15; ++i) {
        han15 += "汉";
        han15bytes += "\xBA\xBA";
    }
    const CutCase cases[] = {
        {"ASCII longer than the field", std::string(40, 'a'), std::string(30, 'a')},
        {"15 double-byte characters fill it", han15, han15bytes},
        {"16th character does not fit", han15 + "汉", han15bytes},
        {"a character is never split", "a" + han15, "a" + han15bytes.substr(0, 28)},
        {"text GBK cannot hold", "\xF0\x9F\x8E\xB5x", "?x"},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir / "cut.mp3";
        WriteFile(path, AudioBytes(500));
        CMp3Info info;
        ASSERT_TRUE(info.Open(path, false));
        // ReadTag is not called first, so WriteTag has to work without it.
        info.SetTitle(c.text);
        ASSERT_TRUE(info.WriteTag());
        info.Close();
        std::string bytes = ReadFile(path);
        ASSERT_EQ(bytes.size(), 628u);
        // The title field starts at 503: 500 audio bytes, then the three of "TAG".
        EXPECT_EQ(bytes.substr(503, 30), Field(c.expected, 30));
    }
}

// Each row opens successfully and fails only on writing. 127 bytes is one short of a tag, and such
// a file is refused rather than extended; the 1000-byte file is long enough, so there the
// read-only mode alone must stop the write.
TEST(Mp3InfoTag, RefusesToWriteWithoutDamage) {
    TempFolder dir;
    struct Case {
        const char* name;
        std::string content;
        bool readOnly;
    } cases[] = {
        {"shorter than a tag", std::string(127, 'x'), false},
        {"empty", "", false},
        {"opened read-only", AudioBytes(1000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir / "f.mp3";
        WriteFile(path, c.content);
        CMp3Info info;
        ASSERT_TRUE(info.Open(path, c.readOnly));
        EXPECT_FALSE(info.ReadTag());
        info.SetTitle("x");
        EXPECT_FALSE(info.WriteTag());
        info.Close();
        // The refusal must come before anything is written, so the content has to match exactly.
        EXPECT_EQ(ReadFile(path), c.content);
    }
}

TEST(Mp3InfoTag, OpenRefusesWhatIsNotARegularFile) {
    TempFolder dir;
    CMp3Info info;
    EXPECT_FALSE(info.Open(dir / "missing.mp3", true));
    EXPECT_FALSE(info.Open(dir.Path(), true));
    std::string fifo = dir / "pipe.mp3";
    // Opening a FIFO for reading normally waits until a writer appears, and none ever does here,
    // so a plain blocking open would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(info.Open(fifo, true)); // must not block
    EXPECT_FALSE(info.IsOpen());
}

} // namespace

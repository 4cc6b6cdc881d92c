// The file information dialog with real files: what it shows, what typing may put into the
// tag fields, Save, Cancel and "删除信息", the messages of files it cannot read or write,
// and how the playlist opens it and refreshes the rows of a saved file.
#include "FileSizeLimit.h"
#include "Immutable.h"
#include "PlayListWindowFixture.h"

#include "trackinfo/Cp936.h"
#include "trackinfo/FileInfoDlg.h"

#include <QPointer>
#include <QTest>

using namespace pltest;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Fifteen Chinese characters: thirty bytes in code page 936, a full title field.
const std::string kFullTitle = "一二三四五六七八九十甲乙丙丁戊";

// Opens the dialog on files in a temporary folder and works it through its Qt widgets. The dialog
// gets the address of g_bInfoDlgOpen, which reads 1 while it is open and 0 once it is closed, and
// a callback that collects the paths it has written.
class FileInfoDlgTest : public PlayListWindowTest {
  protected:
    // The dialog is not modal, so this returns while it is still open; pumping lets its queued
    // messages run first. The result is null if the file cannot be read.
    CFileInfoDlg* Open(const std::string& path) {
        CFileInfoDlg* dlg =
            CFileInfoDlg::Open(path, m_main.get(), &g_bInfoDlgOpen,
                               [this](const std::string& p) { m_saved.push_back(p); });
        PumpWaitingMessages();
        return dlg;
    }
    // Null if the dialog has no such control or the control is not a line edit.
    static QLineEdit* Edit(CDialog* dlg, int id) {
        CWnd* c = dlg->GetDlgItem(id);
        return c ? qobject_cast<QLineEdit*>(c->GetSafeHwnd()) : nullptr;
    }
    static std::string Text(CDialog* dlg, int id) {
        QLineEdit* e = Edit(dlg, id);
        return e ? e->text().toStdString() : "<none>";
    }
    // Returns nothing because ASSERT_NE needs a void function. The click may close the dialog, so
    // afterwards tests look at OpenDialogs or g_bInfoDlgOpen before touching it again.
    static void Button(CDialog* dlg, int id) {
        CWnd* b = dlg->GetDlgItem(id);
        ASSERT_NE(b, nullptr);
        Click(*b, CPoint(5, 5));
        PumpWaitingMessages();
    }
    // The info dialog that is open now (from the playlist), or null.
    static std::vector<CFileInfoDlg*> OpenDialogs() {
        // Looks through all top-level widgets, since the playlist hands out no pointer to the
        // dialog it opens. Hidden ones are skipped, so a dialog that was closed does not count as
        // open.
        std::vector<CFileInfoDlg*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<CFileInfoDlg*>(CWnd::FromHandle(w)))
                if (w->isVisible())
                    out.push_back(d);
        return out;
    }
    // Types `text` into an edit, one key per character.
    static void Type(QLineEdit* edit, const QString& text) {
        // The events carry only text and no key code, which lets Chinese characters be typed too.
        // Each goes straight to the edit, without needing the focus. A character that takes two
        // QChars would be split over two events.
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
    }
    // An ID3v1 tag is the last 128 bytes of a file. Shorter input is not allowed: the subtraction
    // would wrap around and substr would throw.
    static std::string Tail(const std::string& bytes) { return bytes.substr(bytes.size() - 128); }

    // Clear and Save of `name` (holding `bytes`) both fail: each shows "不能写文件!", the
    // fields keep what they show after the clear, the dialog closes after the save, and
    // the file keeps every byte. With `fullDisk` the writes meet a file size limit.
    void ExpectWritesFail(const std::string& name, const std::string& bytes, bool fullDisk) {
        SCOPED_TRACE(name);
        const std::string path = m_dir / name;
        // A file that already holds the bytes is not written again, because the caller may have
        // locked it against writing.
        if (ReadFile(path) != bytes)
            WriteFile(path, bytes);
        // Presses one button and returns the text of the message box it raised, or an empty string
        // if none came. The answer is set up before the press, as the box appears during it. The
        // size limit equals the present size of the file, so overwriting still works but one more
        // byte does not.
        const auto attempt = [&](int button) {
            std::string message;
            AnswerMessageBox(&message);
            const auto press = [&] { Button(OpenDialogs().front(), button); };
            if (fullDisk)
                EXPECT_TRUE(testsupport::WithFileSizeLimit(bytes.size(), press));
            else
                press();
            return message;
        };
        CFileInfoDlg* dlg = Open(path);
        ASSERT_NE(dlg, nullptr);
        // Gives the failed clear something to leave in place, and Save a changed field to write.
        Edit(dlg, IDC_ALBUM)->setText(QStringLiteral("Album"));
        EXPECT_EQ(attempt(IDC_DELETE_TAG), "不能写文件!");
        EXPECT_EQ(Text(dlg, IDC_ALBUM), "Album");
        EXPECT_EQ(g_bInfoDlgOpen, 1);
        EXPECT_EQ(attempt(IDOK), "不能写文件!");
        EXPECT_TRUE(OpenDialogs().empty());
        EXPECT_EQ(g_bInfoDlgOpen, 0);
        EXPECT_EQ(ReadFile(path), bytes);
        // The callback reports only writes that succeeded.
        EXPECT_TRUE(m_saved.empty());
    }

    // Paths in the order the dialog reported them; a clear is reported as well as a save.
    std::vector<std::string> m_saved;
};

TEST_F(FileInfoDlgTest, AFileWithoutATagShowsItsHeaderAndGetsATagOnSave) {
    const std::string path = m_dir / "plain.mp3";
    const std::string bytes = Mp3Bytes(185);
    WriteFile(path, bytes);
    CFileInfoDlg* dlg = Open(path);
    ASSERT_NE(dlg, nullptr);
    // A QPointer turns null when its widget is destroyed, so the check after Save works whether
    // the dialog was deleted or just hidden.
    QPointer<QWidget> window = dlg->GetSafeHwnd();
    EXPECT_EQ(window->windowTitle().toStdString(), "文件信息");
    EXPECT_EQ(g_bInfoDlgOpen, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // the player stays usable
    const struct {
        int id;
        std::string text;
        bool readOnly;
    } fields[] = {
        {IDC_FILE_PATH, path, true},
        {IDC_TITLE, "", false},
        {IDC_ARTIST, "", false},
        {IDC_ALBUM, "", false},
        {IDC_YEAR, "", false},
        {IDC_COMMENT, "", false},
        {IDC_ENCODING, "MPEG1 Layer 3", true},
        {IDC_CHANNELS, "单声道", true},
        {IDC_FREQUENCY, "44100Hz", true},
        {IDC_BITRATE, "128kbps", true},
        {IDC_LENGTH, "3:5", true}, // 185 seconds; the row shows 3:05
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.id);
        ASSERT_NE(Edit(dlg, f.id), nullptr);
        EXPECT_EQ(Text(dlg, f.id), f.text);
        EXPECT_EQ(Edit(dlg, f.id)->isReadOnly(), f.readOnly);
    }
    Button(dlg, IDOK);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    EXPECT_EQ(g_bInfoDlgOpen, 0);
    const std::string after = ReadFile(path);
    // The tag is appended: 128 bytes more, with the audio before it unchanged.
    ASSERT_EQ(after.size(), bytes.size() + 128);
    EXPECT_EQ(after.substr(0, bytes.size()), bytes);
    // The empty title is thirty zero bytes, not spaces.
    EXPECT_EQ(Tail(after).substr(0, 3 + 30), "TAG" + std::string(30, '\0'));
    EXPECT_EQ(m_saved, std::vector<std::string>{path});
}

// Save must start from the tag in the file at that moment, not from the one read on opening.
// Otherwise it would put back old values over what another program wrote.
TEST_F(FileInfoDlgTest, SaveWritesOnlyTheChangedFieldOverTheFileAsItIsNow) {
    TagFields was;
    was.title = "Old Title";
    was.artist = "Old Artist";
    was.comment = "old comment";
    was.genre = 17;
    TagFields other = was; // what another program wrote meanwhile
    other.title = "New Title";
    other.artist = "New Artist";
    const std::string audio = Mp3Bytes(10);
    const auto mine = [](TagFields t) {
        t.comment = "mine";
        return t;
    };
    TagFields fresh; // a tag the dialog appends: only the comment, no genre
    fresh.comment = "mine";
    fresh.genre = 255;
    // In the first case "New Title" and "New Artist" have to survive although the dialog still
    // shows the old ones. In the second the tag lies one audio length further on, so it must be
    // looked for again at the end of the file. In the third a new tag is appended, and the old
    // title and artist do not return.
    const struct {
        const char* name;
        std::string meanwhile, saved;
    } cases[] = {
        {"title and artist changed by another program", audio + TagBytes(other),
         audio + TagBytes(mine(other))},
        {"the file grew and its tag moved", audio + audio + TagBytes(other),
         audio + audio + TagBytes(mine(other))},
        {"the tag was removed", audio, audio + TagBytes(fresh)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir / "changing.mp3";
        WriteFile(path, audio + TagBytes(was));
        CFileInfoDlg* dlg = Open(path);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(Text(dlg, IDC_TITLE), "Old Title");
        // Replaces the file behind the open dialog, whose fields keep the old tag.
        WriteFile(path, c.meanwhile);
        Edit(dlg, IDC_COMMENT)->setText(QStringLiteral("mine"));
        Button(dlg, IDOK);
        EXPECT_EQ(ReadFile(path), c.saved);
        EXPECT_EQ(g_bInfoDlgOpen, 0);
    }
}

TEST_F(FileInfoDlgTest, ATagClearedIntoAFileWithoutOneKeepsNoGenreWhenSaved) {
    const std::string path = m_dir / "plain.mp3";
    const std::string bytes = Mp3Bytes(2);
    WriteFile(path, bytes);
    CFileInfoDlg* dlg = Open(path);
    ASSERT_NE(dlg, nullptr);
    // The file now has a tag, so the Save below changes that one in place and adds no second one.
    Button(dlg, IDC_DELETE_TAG); // appends an empty tag
    Edit(dlg, IDC_TITLE)->setText(QStringLiteral("Named"));
    Button(dlg, IDOK);
    TagFields tag;
    tag.title = "Named";
    tag.genre = 255; // none, as the new tag was given
    // Genre 0 is a real genre in ID3v1, so a zero here would give the file one nobody chose.
    EXPECT_EQ(ReadFile(path), bytes + TagBytes(tag));
}

TEST_F(FileInfoDlgTest, AThirtyByteChineseTitleIsShownWholeAndKeptByteForByte) {
    const std::string path = m_dir / "full.mp3";
    TagFields tag;
    tag.title = cp936::FromUtf8(kFullTitle);
    // Fifteen characters of two bytes fill the field and leave no room for a closing zero. Code
    // that counted on one would read into the artist or cut the last character.
    ASSERT_EQ(tag.title.size(), 30u);
    tag.artist = "Someone";
    // The length is given because the literal holds a zero byte; without it the string would end
    // after "note".
    tag.comment = std::string("note\0\x07", 6); // a track number after the comment
    tag.genre = 17;
    WriteFile(path, Mp3Bytes(2, &tag));
    const std::string before = ReadFile(path);
    CFileInfoDlg* dlg = Open(path);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Text(dlg, IDC_TITLE), kFullTitle);
    Edit(dlg, IDC_ARTIST)->setText(QStringLiteral("X"));
    Button(dlg, IDOK);
    TagFields expected = tag;
    expected.artist = "X";
    const std::string after = ReadFile(path);
    ASSERT_EQ(after.size(), before.size());
    // Only the artist may differ. The bytes after the zero in the comment and the genre are
    // compared too, though the dialog has no field for them.
    EXPECT_EQ(Tail(after), TagBytes(expected));
}

// The limit counts bytes in code page 936, not characters: a Chinese character takes two and a
// Latin letter one, so the same field holds fifteen of the first or thirty of the second.
TEST_F(FileInfoDlgTest, TypingIsLimitedToWhatTheTagFieldHolds) {
    const std::string path = m_dir / "t.mp3";
    WriteFile(path, Mp3Bytes(2));
    CFileInfoDlg* dlg = Open(path);
    ASSERT_NE(dlg, nullptr);
    QLineEdit* title = Edit(dlg, IDC_TITLE);
    title->setFocus();
    Type(title, QString::fromStdString(kFullTitle));
    EXPECT_EQ(title->text().toStdString(), kFullTitle);
    Type(title, QStringLiteral("己a")); // no room for another byte
    EXPECT_EQ(title->text().toStdString(), kFullTitle);
    // Removes one two-byte character, which brings the title from 30 bytes to 28.
    QTest::keyClick(title, Qt::Key_Backspace);
    Type(title, QStringLiteral("a"));
    EXPECT_EQ(title->text().size(), 15); // 28 bytes + 1: room for one letter
    Type(title, QStringLiteral("b"));
    EXPECT_EQ(title->text().size(), 16);
    // "b" filled the thirtieth byte, so "c" is refused and the count stays at 16 characters.
    Type(title, QStringLiteral("c"));
    EXPECT_EQ(title->text().size(), 16);

    QLineEdit* year = Edit(dlg, IDC_YEAR);
    // The year field holds four bytes; the fifth digit is dropped.
    Type(year, QStringLiteral("20245"));
    EXPECT_EQ(year->text().toStdString(), "2024");

    // Characters code page 936 cannot hold are refused, typed or pasted.
    QLineEdit* artist = Edit(dlg, IDC_ARTIST);
    Type(artist, QStringLiteral("ab"));
    // Goes in through insert, as a paste would, because Type would split the emoji in two.
    artist->insert(QString::fromUtf8("\xF0\x9F\x8E\xB5")); // a musical note emoji
    artist->insert(QString::fromUtf8("\xE0\xB8\x81"));     // a Thai letter
    Type(artist, QStringLiteral("单"));
    // A refused character takes nothing with it: the text before it stays and typing goes on after
    // it.
    EXPECT_EQ(artist->text().toStdString(), "ab单");
    Button(dlg, IDCANCEL);
}

TEST_F(FileInfoDlgTest, ClearEmptiesTheTagInPlaceAndStaysOpen) {
    const std::string path = m_dir / "c.mp3";
    TagFields tag;
    tag.title = "Song";
    tag.artist = "Band";
    tag.year = "1999";
    tag.genre = 9;
    WriteFile(path, Mp3Bytes(2, &tag));
    const size_t size = ReadFile(path).size();
    CFileInfoDlg* dlg = Open(path);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Text(dlg, IDC_TITLE), "Song");
    // Clearing writes to the file at once, without waiting for Save.
    Button(dlg, IDC_DELETE_TAG);
    for (int id : {IDC_TITLE, IDC_ARTIST, IDC_ALBUM, IDC_YEAR, IDC_COMMENT})
        EXPECT_EQ(Text(dlg, id), "") << id;
    // The length comes from the audio, so it outlasts the clear. Seconds are not padded: two
    // seconds show as 0:2.
    EXPECT_EQ(Text(dlg, IDC_LENGTH), "0:2");
    const std::string after = ReadFile(path);
    EXPECT_EQ(after.size(), size);
    TagFields cleared;
    // The clear blanks the text fields but keeps the genre, and the file does not change size.
    cleared.genre = 9;
    EXPECT_EQ(Tail(after), TagBytes(cleared));
    EXPECT_EQ(m_saved, std::vector<std::string>{path});
    EXPECT_EQ(g_bInfoDlgOpen, 1);
    EXPECT_FALSE(OpenDialogs().empty());

    // Escape closes without writing what was typed since.
    Edit(dlg, IDC_TITLE)->setText(QStringLiteral("Typed"));
    Key(Edit(dlg, IDC_TITLE), Qt::Key_Escape);
    PumpWaitingMessages();
    EXPECT_TRUE(OpenDialogs().empty());
    EXPECT_EQ(g_bInfoDlgOpen, 0);
    // Compared with the bytes after the clear: Escape drops the typed title but does not undo the
    // clear.
    EXPECT_EQ(ReadFile(path), after);
}

TEST_F(FileInfoDlgTest, TheCloseBoxCancels) {
    const std::string path = m_dir / "x.mp3";
    WriteFile(path, Mp3Bytes(2));
    CFileInfoDlg* dlg = Open(path);
    ASSERT_NE(dlg, nullptr);
    Edit(dlg, IDC_TITLE)->setText(QStringLiteral("Typed"));
    // Closes the window itself instead of pressing a button, and must discard the typed title just
    // as Cancel does.
    dlg->GetSafeHwnd()->close();
    PumpWaitingMessages();
    EXPECT_TRUE(OpenDialogs().empty());
    EXPECT_EQ(g_bInfoDlgOpen, 0);
    EXPECT_EQ(ReadFile(path), Mp3Bytes(2));
}

TEST_F(FileInfoDlgTest, AFileThatCannotBeReadShowsNoDialog) {
    std::string message;
    // Set up before Open, because the message appears while Open is running.
    AnswerMessageBox(&message);
    EXPECT_EQ(Open(m_dir / "missing.mp3"), nullptr);
    EXPECT_EQ(message, "不能读取TAG信息!");
    EXPECT_EQ(g_bInfoDlgOpen, 0);
    EXPECT_TRUE(OpenDialogs().empty());
}

TEST_F(FileInfoDlgTest, AFailedWriteIsReportedAndChangesNoByte) {
    ExpectWritesFail("short.mp3", AudioBytes(100), false); // shorter than a tag
    // This file has no tag, so both the clear and the save have to append 128 bytes and meet the
    // limit. With a tag already in place they would not make the file grow, and the limit would
    // not stop them.
    ExpectWritesFail("full.mp3", Mp3Bytes(1), true);       // the disk is full
}

TEST_F(FileInfoDlgTest, AFileNobodyMayChangeIsReportedAndKeepsItsBytes) {
    TagFields tag;
    tag.title = "Kept";
    const std::string path = m_dir / "locked.mp3";
    WriteFile(path, Mp3Bytes(1, &tag));
    // Comes after the file is written, since an immutable file refuses writes even from root, whom
    // permission bits would not stop.
    testsupport::Immutable locked(path);
    if (!locked.Ok())
        GTEST_SKIP() << "this file system has no immutable attribute";
    // Name and bytes match the file made above, so the helper finds it as it should be and does
    // not try to write it.
    ExpectWritesFail("locked.mp3", Mp3Bytes(1, &tag), false);
}

TEST_F(FileInfoDlgTest, ThePlaylistOpensOneAtATimeAndRefreshesTheRowsOfASavedFile) {
    const std::vector<std::string> paths = AddRows(2);
    // The same file again under another spelling of its path.
    const std::string other = m_dir.Path() + "//t1.mp3";
    Box().AddTrack(other);
    Box().SetCurSel(1);
    Box().SendMessage(WM_COMMAND, ID_FILE_INFO, 0);
    // Both commands are sent before any message is pumped, so the second must be turned away even
    // that early.
    Box().SendMessage(WM_COMMAND, ID_FILE_INFO, 0); // one is open: nothing more
    PumpWaitingMessages();
    std::vector<CFileInfoDlg*> open = OpenDialogs();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(Text(open[0], IDC_FILE_PATH), paths[1]);

    // Enter inside a field saves.
    QLineEdit* title = Edit(open[0], IDC_TITLE);
    // The first key typed then replaces whatever title is shown.
    title->selectAll();
    Type(title, QStringLiteral("Renamed"));
    QTest::keyClick(title, Qt::Key_Return);
    PumpWaitingMessages();
    EXPECT_TRUE(OpenDialogs().empty());
    // Rows 1 and 2 are the same file and both take the new title; t0 is left alone.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"t0", "Renamed", "Renamed"}));

    // Closed, it opens again; with no row selected it does not.
    Box().SendMessage(WM_COMMAND, ID_FILE_INFO, 0);
    PumpWaitingMessages();
    ASSERT_EQ(OpenDialogs().size(), 1u);
    Key(OpenDialogs()[0]->GetSafeHwnd(), Qt::Key_Escape);
    PumpWaitingMessages();
    // An index of -1 applies to every row, so this clears the whole selection.
    Rows().SetSel(-1, false);
    Box().SendMessage(WM_COMMAND, ID_FILE_INFO, 0);
    PumpWaitingMessages();
    EXPECT_TRUE(OpenDialogs().empty());
}

} // namespace

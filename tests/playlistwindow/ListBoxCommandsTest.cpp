// The playlist commands end to end: Add File, Add Folder, Open and Save a list, with the
// real dialogs answered through their widget trees and real files.
#include "FileSizeLimit.h"
#include "Immutable.h"
#include "PlayListWindowFixture.h"

#include <QComboBox>
#include <QCursor>
#include <sys/stat.h>

using namespace pltest;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Drives the playlist's add, open, save and delete commands through the real windows and compares
// the rows, the shared globals and the files on disk with what is expected. The order matters in
// these tests: an answer for a dialog or message box is queued first, then Command sends the
// message and the dialog is answered while it runs. Callbacks given to the answers inspect the
// dialog before it closes. Checks come after Command returns, once the rows' files have been read.
class ListBoxCommandsTest : public PlayListWindowTest {
  protected:
    // Sends a command as the menus do: the context menu's to the list box, the others to
    // the playlist window, which passes them on.
    void Command(UINT id) {
        // Only ID_SAVE_M3U goes straight to the list box. The cast gives both branches the common
        // type CWnd&, which the conditional operator would not find by itself for two different
        // window classes.
        CWnd& to = id == ID_SAVE_M3U ? static_cast<CWnd&>(Box()) : *m_dlg;
        to.SendMessage(WM_COMMAND, id, 0);
        // Titles and lengths are filled in after the rows appear, so without this wait the checks
        // could see half-filled rows.
        PumpUntilRead();
    }
    static std::vector<std::string> Filters(QFileDialog* d) {
        std::vector<std::string> out;
        // This is the object name inside Qt's own widget dialog. If the combo box is not found the
        // result is empty, and the caller's comparison fails instead of crashing.
        auto* combo = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; combo && i < combo->count(); ++i)
            out.push_back(combo->itemText(i).toStdString());
        return out;
    }
};

TEST_F(ListBoxCommandsTest, AddFileAppendsTheChosenFilesAndAsksToPlay) {
    const std::vector<std::string> before = AddRows(1);
    TagFields tagB;
    tagB.title = "B";
    tagB.artist = "Art";
    // An untagged file of 65 seconds: its row takes the file's name as title, "a", and shows 65 =
    // 60 + 5 as "1:05".
    WriteFile(m_dir / "a.mp3", Mp3Bytes(65));
    WriteFile(m_dir / "b.mp3", Mp3Bytes(4, &tagB));
    // Four bytes are too few to give a length, yet the file still gets its row, with an empty
    // length.
    WriteFile(m_dir / "c.wav", "RIFF");

    std::string title;
    std::vector<std::string> filters, patterns;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    // Several files are typed as quoted names without a folder, so the callback has to point the
    // dialog at m_dir for them to resolve.
    AnswerFileDialog("\"a.mp3\" \"b.mp3\" \"c.wav\"", [&](QFileDialog* d) {
        title = d->windowTitle().toStdString();
        filters = Filters(d);
        // The combo box gives the labels as the user sees them, while nameFilters gives the
        // patterns the dialog really matches with. The two are checked separately.
        for (const QString& f : d->nameFilters())
            patterns.push_back(f.toStdString());
        mode = d->fileMode();
        d->setDirectory(QString::fromStdString(m_dir.Path()));
    });
    Command(ID_ADD_FILES);

    EXPECT_EQ(title, "添加文件");
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    EXPECT_EQ(filters,
              (std::vector<std::string>{"所支持的音频格式", "MP3文件(*.mp3;*.mp2;*.mp1;)",
                                        "MIDI音频文件(*.mid;*.midi;*.rmi)", "Wave音频文件(*.wav)",
                                        "Windows Media音频文件(*.wma)"}));
    // The first filter offers every type, each pattern on its own.
    ASSERT_FALSE(patterns.empty());
    EXPECT_NE(patterns[0].find("*.rmi *.wav *.wma)"), std::string::npos) << patterns[0];

    EXPECT_EQ(Titles(), (std::vector<std::string>{"t0", "a", "Art - B", "c"}));
    EXPECT_EQ(Rows().GetTrackLength(1), "1:05");
    EXPECT_EQ(Rows().GetTrackLength(3), "");
    ExpectInStep();
    EXPECT_EQ(g_nCurrentIndex, 0);
    EXPECT_EQ(g_strCurrentFile, before[0]); // the first track of the whole playlist
    EXPECT_EQ(Box().GetCurSel(), 0);
    EXPECT_EQ(m_main->plays, 1);
    EXPECT_EQ(m_rowsChanged, 1);

    // While something plays there is no play request; cancelling adds nothing.
    g_bPlaying = 1;
    AnswerFileDialog(m_dir / "a.mp3");
    Command(ID_ADD_FILES);
    // Four rows plus the one chosen now make five. The cancelled dialog after this must leave the
    // count at five and add no change notice.
    EXPECT_EQ(Rows().GetCount(), 5);
    AnswerFileDialog("");
    Command(ID_ADD_FILES);
    EXPECT_EQ(Rows().GetCount(), 5);
    EXPECT_EQ(m_main->plays, 1);
    EXPECT_EQ(m_rowsChanged, 2);
}

TEST_F(ListBoxCommandsTest, AddFolderShowsRowsAsTheyComeUnderABusyCursor) {
    const std::string lib = m_dir / "lib";
    ASSERT_EQ(mkdir(lib.c_str(), 0755), 0);
    std::vector<std::string> expected;
    // Makes 200 folders of 8 tracks, 1600 rows in all. The numbers are padded to three digits
    // ("007" before "010"), so the order of creation is also the order by name, and `expected` can
    // be compared directly.
    for (int f = 0; f < 200; ++f) {
        char folder[16];
        std::snprintf(folder, sizeof folder, "%03d", f);
        ASSERT_EQ(mkdir((lib + "/" + folder).c_str(), 0755), 0);
        for (int k = 0; k < 8; ++k) {
            const std::string path = lib + "/" + folder + "/" + std::to_string(k) + ".mp3";
            TagFields tag;
            tag.title = std::string(folder) + "-" + std::to_string(k);
            WriteFile(path, AudioBytes(600) + TagBytes(tag));
            expected.push_back(path);
        }
        // These files are not in `expected`, so a folder scan that took .wma files would fail the
        // path comparison.
        WriteFile(lib + "/" + folder + "/cover.wma", "x");
    }
    // What the windows show while the scan runs.
    struct Seen {
        int rows;
        bool busy;
    };
    std::vector<Seen> seen;
    QTimer watch;
    // A timer of interval 0 fires each time the event loop gets a turn, so it takes samples only
    // if the scan lets the windows run. No override cursor gives a null pointer, which counts as
    // not busy.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QCursor* c = QApplication::overrideCursor();
        seen.push_back({Rows().GetCount(), c && c->shape() == Qt::WaitCursor});
    });
    watch.start(0);
    std::string name;
    AnswerFileDialog(
        lib, [&](QFileDialog* d) { name = d->objectName().toStdString(); }, "BrowseForFolder");
    Command(ID_ADD_FOLDER);
    watch.stop();

    EXPECT_EQ(name, "BrowseForFolder");
    std::vector<std::string> paths;
    for (int i = 0; i < Rows().GetCount(); ++i)
        paths.push_back(Rows().GetTrackPath(i));
    EXPECT_EQ(paths, expected);
    ExpectInStep();
    // One sample must meet all the conditions at once: more than 0 rows, fewer than 1600, and the
    // wait cursor showing. Samples from before or after the scan do not count.
    bool partway = false;
    for (const Seen& s : seen)
        partway = partway || (s.rows > 0 && s.rows < int(expected.size()) && s.busy);
    EXPECT_TRUE(partway) << "the window never ran while rows were coming";
    // The wait cursor must be taken off again, since an override cursor left behind would stay
    // over the whole application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(g_nCurrentIndex, 0);
    EXPECT_EQ(g_strCurrentFile, expected[0]);
    EXPECT_EQ(Box().GetCurSel(), 0);
    EXPECT_EQ(m_main->plays, 0); // adding a folder asks nothing
    EXPECT_EQ(m_rowsChanged, 1);
}

TEST_F(ListBoxCommandsTest, TenThousandFilesAndRowsAddedWhileTheyComeAreOneChange) {
    const std::string lib = m_dir / "big";
    ASSERT_EQ(mkdir(lib.c_str(), 0755), 0);
    for (int f = 0; f < 10; ++f) {
        const std::string folder = lib + "/" + std::to_string(f);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        for (int k = 0; k < 1000; ++k)
            WriteFile(folder + "/" + std::to_string(k) + ".mp3", "");
    }
    // This file lies beside the scanned folder, not in it, so only the timer below can add it: 10
    // x 1000 + 1 = 10001 rows.
    WriteFile(m_dir / "extra.mp3", "");
    // Another command adds a file while the scan lets the windows run.
    bool added = false;
    QTimer meanwhile;
    QObject::connect(&meanwhile, &QTimer::timeout, [&] {
        // More than 100 rows means the scan is well under way. The flag is set before AddFiles, so
        // the file is added once even if the timer fires again during that call.
        if (!added && Rows().GetCount() > 100) {
            added = true;
            Box().AddFiles({m_dir / "extra.mp3"});
        }
    });
    meanwhile.start(0);
    AnswerFileDialog(lib, {}, "BrowseForFolder");
    Command(ID_ADD_FOLDER);
    meanwhile.stop();
    EXPECT_TRUE(added);
    EXPECT_EQ(Rows().GetCount(), 10001);
    ExpectInStep();
    // The scan and the file added in its midst are reported together as a single change.
    EXPECT_EQ(m_rowsChanged, 1);

    Command(ID_DELETE_ALL);
    EXPECT_EQ(m_rowsChanged, 2);
    Command(ID_DELETE_ALL); // nothing left to delete
    EXPECT_EQ(m_rowsChanged, 2);
}

TEST_F(ListBoxCommandsTest, FilesAreReadAfterTheirRowsCameAndFillTheRowsWhereverTheyWent) {
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        TagFields tag;
        tag.title = "T" + std::to_string(i);
        paths.push_back(m_dir / ("f" + std::to_string(i) + ".mp3"));
        WriteFile(paths.back(), Mp3Bytes(65, &tag));
    }
    int fieldsRead = 0;
    Box().SetFieldsReadHandler([&] { ++fieldsRead; });
    // Nothing runs the event loop between these calls, so all three reads are still waiting when
    // the titles are checked next.
    for (const std::string& p : paths)
        Box().AddTrack(p);
    // Until the windows run again the rows show their files' titles and no length.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"f0", "f1", "f2"}));
    EXPECT_EQ(Rows().GetTrackLength(2), "");
    // The first row goes before its file is read: the others move up and still get theirs.
    Rows().SetCurSel(0);
    // What is read must follow its row, not its index. Matched by index, "T0" would land in row 0,
    // which now belongs to f1.
    Rows().DeleteSelected();
    PumpUntilRead();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"T1", "T2"}));
    EXPECT_EQ(Rows().GetTrackLength(0), "1:05");
    EXPECT_EQ(Rows().GetTrackLength(1), "1:05");
    // How many rows one notice covers is left open, so only the arrival of at least one is
    // required.
    EXPECT_GE(fieldsRead, 1);

    // A cleared list takes nothing read for the rows it had.
    Box().AddTrack(paths[0]);
    // The read for paths[0] is still waiting here. If its result were kept for row 0, the track
    // added next would show "T0" instead of "T2".
    Rows().DeleteAll();
    Box().AddTrack(paths[2]);
    PumpUntilRead();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"T2"}));
    ExpectInStep();
}

TEST_F(ListBoxCommandsTest, AnEmptyFolderOrACancelledPickerChangesNothing) {
    const std::string empty = m_dir / "empty";
    ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
    // With an empty list, a path and an index of 3 are values that choosing a first track would
    // overwrite, so any such step shows up in the checks below.
    g_strCurrentFile = "kept";
    g_nCurrentIndex = 3;
    AnswerFileDialog(empty, {}, "BrowseForFolder");
    Command(ID_ADD_FOLDER);
    AnswerFileDialog("", {}, "BrowseForFolder");
    Command(ID_ADD_FOLDER);
    EXPECT_EQ(Rows().GetCount(), 0);
    EXPECT_EQ(g_strCurrentFile, "kept");
    EXPECT_EQ(g_nCurrentIndex, 3);
    EXPECT_EQ(m_rowsChanged, 0);
}

TEST_F(ListBoxCommandsTest, OpenAppendsAListOrSaysItIsNotOne) {
    const std::vector<std::string> tracks = MakeTracks({"one", "two"});
    const std::string good = m_dir / "good.m3u";
    // Only the first path has an #EXTINF line, and its row takes the title "First" from there. The
    // second path has none and must still be added.
    WriteFile(good, "#EXTM3U\r\n#EXTINF:3,First\r\n" + tracks[0] + "\r\n" + tracks[1] + "\r\n");
    std::vector<std::string> filters;
    AnswerFileDialog(good, [&](QFileDialog* d) { filters = Filters(d); });
    Command(ID_OPEN_M3U);
    EXPECT_EQ(filters, std::vector<std::string>{"m3u列表(*.m3u)"});
    EXPECT_EQ(Titles(), (std::vector<std::string>{"First", "2two"}));
    EXPECT_EQ(Rows().GetListPath(), good);
    ExpectInStep();
    EXPECT_EQ(m_rowsChanged, 1);

    // Not a list, and an empty file: the same message, nothing added.
    const std::string lower = m_dir / "lower.m3u";
    const std::string empty = m_dir / "empty.m3u";
    // The header is matched with its case: "#extm3u" is refused although a valid path follows it.
    WriteFile(lower, "#extm3u\n" + tracks[0] + "\n");
    WriteFile(empty, "");
    for (const std::string& bad : {lower, empty}) {
        std::string message;
        AnswerFileDialog(bad);
        AnswerMessageBox(&message);
        Command(ID_OPEN_M3U);
        EXPECT_EQ(message, "文件格式错误或文件空!\n");
        EXPECT_EQ(Rows().GetCount(), 2);
        // A refused file must not become the current list path either, so the one opened before
        // stays.
        EXPECT_EQ(Rows().GetListPath(), good);
    }
    EXPECT_EQ(m_rowsChanged, 1);
}

TEST_F(ListBoxCommandsTest, SaveProposesUntitledAndAsksBeforeReplacing) {
    const std::vector<std::string> paths = AddRows(2);
    std::string proposed, filter;
    // The name is given without an extension, and the file is expected as out.m3u.
    AnswerFileDialog(m_dir / "out", [&](QFileDialog* d) {
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        proposed = edit ? edit->text().toStdString() : "";
        filter = Filters(d).empty() ? "" : Filters(d)[0];
    });
    Command(ID_SAVE_M3U_LIST); // the "List" button's save is the list box's save
    EXPECT_EQ(proposed, "Untitled");
    EXPECT_EQ(filter, "M3U列表文件(*.m3u)");
    const std::string out = m_dir / "out.m3u";
    const std::string written =
        "#EXTM3U\r\n#EXTINF:3,t0\r\n" + paths[0] + "\r\n#EXTINF:3,t1\r\n" + paths[1] + "\r\n";
    EXPECT_EQ(ReadFile(out), written);
    EXPECT_EQ(Rows().GetListPath(), out);

    // An existing file: "No" goes back to the dialog (cancelled here), "Yes" replaces it.
    WriteFile(out, "old");
    std::string question;
    AnswerFileDialog(out, [&](QFileDialog* d) {
        // The question comes up only after the dialog is answered, so its handler is set from
        // inside the callback. `d` is captured by value because the callback's parameter is gone
        // by then.
        OnNext<QMessageBox>([&, d](QMessageBox* box) {
            question = box->text().toStdString();
            box->button(QMessageBox::No)->click();
            // The delay lets the question close and the file dialog take over again before it is
            // cancelled. With `d` as context, the timer is dropped if the dialog is destroyed
            // first.
            QTimer::singleShot(10, d, [d] { d->reject(); });
        });
    });
    Command(ID_SAVE_M3U);
    EXPECT_FALSE(question.empty());
    EXPECT_EQ(ReadFile(out), "old");
    AnswerFileDialog(out, [&](QFileDialog*) {
        OnNext<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    });
    Command(ID_SAVE_M3U);
    EXPECT_EQ(ReadFile(out), written);
}

TEST_F(ListBoxCommandsTest, AFailedSaveIsReportedAndLeavesTheOldFile) {
    AddRows(3);
    const std::string folder = m_dir / "lists";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string out = folder + "/keep.m3u";
    WriteFile(out, "#EXTM3U\r\nold\r\n");
    // Runs one save over the existing file and returns the text of its report. The local string
    // can be captured by reference because Command returns only after the dialogs are done.
    const auto save = [&] {
        std::string message;
        AnswerFileDialog(out, [&](QFileDialog*) {
            // Yes to the replace question, then the report.
            OnNext<QMessageBox>([&](QMessageBox* question) {
                // The answer to the report is set before the click, since the click lets the save
                // go on and the report may follow at once.
                AnswerMessageBox(&message);
                question->button(QMessageBox::Yes)->click();
            });
        });
        Command(ID_SAVE_M3U);
        return message;
    };
    {
        // The disk is full.
        std::string message;
        ASSERT_TRUE(testsupport::WithFileSizeLimit(20, [&] { message = save(); }));
        EXPECT_EQ(message, "不能写文件!");
        EXPECT_EQ(ReadFile(out), "#EXTM3U\r\nold\r\n");
    }
    {
        // The folder takes no new file.
        testsupport::Immutable locked(folder);
        // Skipping ends the test here, but the full-disk case above has already run.
        if (!locked.Ok())
            GTEST_SKIP() << "this file system has no immutable attribute";
        EXPECT_EQ(save(), "不能写文件!");
        EXPECT_EQ(ReadFile(out), "#EXTM3U\r\nold\r\n");
    }
}

TEST_F(ListBoxCommandsTest, ASaveLeavingOutRowsSaysHowMany) {
    AddRows(1);
    // A list file holds one path to a line, so a path containing a line feed or a carriage return
    // cannot be written to it. These become rows 1 and 2, between two ordinary rows.
    Rows().AddItem(TrackItem{"/b\nc.mp3", "B", "0:02"});
    Rows().AddItem(TrackItem{"/d\re.mp3", "D", "0:03"});
    AddRows(1);
    const std::string out = m_dir / "some.m3u";
    std::string message;
    // The file does not exist yet, so no replace question comes first and the first message box is
    // the report.
    AnswerFileDialog(out, [&](QFileDialog*) { AnswerMessageBox(&message); });
    Command(ID_SAVE_M3U);
    EXPECT_EQ(message, "2 行未保存!");
    // The rows a list can hold are saved all the same.
    const std::string text = ReadFile(out);
    // The line ends on both sides make sure the path stands as a whole line, not as part of
    // another one.
    EXPECT_NE(text.find("\r\n" + Rows().GetTrackPath(0) + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n" + Rows().GetTrackPath(3) + "\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("/b"), std::string::npos) << text;
    EXPECT_EQ(text.find("/d"), std::string::npos) << text;
}

} // namespace

// A data folder rebuilt under the running reader: the reader goes on showing the build
// it opened (catalog, pages, a text part chosen afterwards, searches, hits in context)
// and offers the new build in a bar; reopening shows the new build. The report of an
// import is offered with the build it came from only.
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>

#include "gui/qtstrings.h"
#include "gui/resource.h"
#include "readerharness.h"
#include "shell/databar.h"
#include "shell/importreportwindow.h"
#include "shell/kwicwindow.h"
#include "support/rebuild.h"

using namespace vyn;
using namespace vyn::test;

namespace {

// 巻一 of 唐詩 with other pages, no 宋詩.
Corpus RebuiltCorpus() {
    // Only the book list of the first category is replaced, so every other book there (宋詩 among
    // them) is gone from the rebuilt catalog. The other categories are kept as PanelCorpus gives
    // them.
    Corpus corpus = PanelCorpus();
    // The number after each volume name matches the first page of its list: 1 for pages 1 to 3,
    // and 4 for pages 4 and 5. Searching 海 here finds 海上明月, 海月 and 青海, which is the 3 pages and 3
    // hits checked after reopening.
    CorpusVolume tang1{"巻一", 1, {Page("1", "海上明月"), Page("2", "白雲"), Page("3", "海月")}};
    CorpusVolume tang2{"巻二", 4, {Page("4", "花落"), Page("5", "青海")}};
    corpus.categories[0].books = {{"唐詩", {tang1, tang2}}};
    return corpus;
}

// Imports one text with a file that is not UTF-8 into folder (--out) or as a
// library (--library); the build leaves the file out.
bool ImportWithAFileLeftOut(const QString& work, const QString& option, const QString& folder) {
    const QString text = work + QStringLiteral("/kanripo/KR1a0001");
    // The text folder sits under work/kanripo, and that kanripo folder is the root the tool is
    // given with --kanripo.
    if (!QDir().mkpath(text)) return false;
    QFile first(text + QStringLiteral("/KR1a0001_001.txt"));
    QFile second(text + QStringLiteral("/KR1a0001_002.txt"));
    // Both files are opened before either is written, so a failure to create one returns false and
    // the caller's QVERIFY reports it.
    if (!first.open(QIODevice::WriteOnly) || !second.open(QIODevice::WriteOnly)) return false;
    first.write("#+TITLE: 周易\n甲¶\n");
    // These two bytes are not valid UTF-8, so this file is the one the build has to leave out.
    second.write("\xFF\xFE");
    first.close();
    second.close();
    QProcess tool;
    // The option (--out or --library) is placed directly before the folder, so the folder is that
    // option's argument.
    tool.start(QStringLiteral(VYN_TOOL_PATH), {QStringLiteral("build"), QStringLiteral("--kanripo"),
                                               work + QStringLiteral("/kanripo"), option, folder});
    // Only exit code 3 counts as success here. A timeout after 60 s, a crash or any other exit
    // code makes the helper fail.
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 3;
}

}  // namespace

// The frame, the panel, the view and the Start, Stop, Search, tree and list helpers come from
// CReaderHarness through private inheritance.
class RebuildTest : public QObject, private CReaderHarness {
    Q_OBJECT

private:
    // The bar is looked up by its object name on every call, so this returns null if there is no
    // such bar. The first test checks for that before using it.
    QToolBar* DataBar() const { return m_frame->findChild<QToolBar*>(QStringLiteral("dataBar")); }
    QString CountLine() const { return Control<QLabel>("countLine")->text(); }
    CKwicWindow* KwicWindow() const { return m_frame->findChild<CKwicWindow*>(QStringLiteral("kwicWindow")); }
    // The hit forms of the window's rows, once it is filled.
    QStringList KwicHits() const {
        QStringList hits;
        // qWaitFor gives up after its default timeout. Returning the single entry "filling" then
        // makes any comparison fail visibly instead of reading a model that is only half filled.
        if (!QTest::qWaitFor([this] { return !KwicWindow()->IsFilling(); })) return {QStringLiteral("filling")};
        for (int row = 0; row < KwicWindow()->Model().rowCount(); ++row) {
            const KwicRow& hit = KwicWindow()->Model().Table().RowAt(static_cast<std::size_t>(row));
            // Each row becomes left[hit]right, so two lists compare equal only if both the hits
            // and their context match.
            hits.append(FromUtf16(hit.left + u"[" + hit.hit + u"]" + hit.right));
        }
        return hits;
    }

private slots:
    // The temporary folder becomes the working directory for the whole run, so anything the reader
    // writes to relative paths lands there.
    void initTestCase() { QVERIFY(m_cwd.isValid() && QDir::setCurrent(m_cwd.path())); }

    // Stopping after each test function lets the next Start open its data folder in a fresh
    // reader.
    void cleanup() { Stop(); }

    void readerKeepsItsBuildUntilReopened() {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QVERIFY(BuildCorpus(data.path()));
        QVERIFY(Start(data.path()));
        // The bar exists from the start but stays hidden while the build on disk is the one that
        // was opened.
        QVERIFY(DataBar() && DataBar()->isHidden());
        QCOMPARE(DataBar()->accessibleName(), QStringLiteral("データの更新"));

        QVERIFY(OpenInTree(QStringLiteral("詩部\\唐詩\\巻一")));
        QVERIFY(PageText().trimmed().endsWith(QStringLiteral("山水山山")));
        QVERIFY(SelectInTree(QStringLiteral("詩部")));
        Search(QStringLiteral("山"));
        // The count line from the old build is kept so it can be compared after the rebuild. The
        // old build has 山 on 3 pages and 5 hits in all.
        const QString oldCount = CountLine();
        QVERIFY(oldCount.contains(QStringLiteral("3 頁")));
        QVERIFY(RunCommand(ID_KWIC_WINDOW));
        QVERIFY(KwicWindow());
        const QStringList oldHits = KwicHits();
        QCOMPARE(oldHits.size(), 5);

        std::string reason;
        // The folder is rebuilt in place while the reader still has it open. On failure, reason
        // carries the text shown by QVERIFY2.
        QVERIFY2(RebuildFolder(RebuiltCorpus(), data.path().toStdString(), reason), reason.c_str());
        // The bar has to appear without any user action, within 20 s of the rebuild.
        QTRY_VERIFY_WITH_TIMEOUT(DataBar()->isVisible(), 20000);
        auto* reopen = DataBar()->findChild<QPushButton*>(QStringLiteral("dataBarReopen"));
        QVERIFY(reopen);
        QCOMPARE(reopen->accessibleName(), QStringLiteral("データを開き直す"));

        // A text part chosen now, its search and its hits: all of the build opened.
        ShowTab(1);
        QTest::mouseClick(Control<QRadioButton>("mainTextRadio"), Qt::LeftButton);
        // This search runs after the rebuild with a text part chosen only now. It must still read
        // the opened build: the same count line, 3 rows and the same 5 hits in context.
        Search(QStringLiteral("山"));
        QCOMPARE(CountLine(), oldCount);
        QCOMPARE(List()->topLevelItemCount(), 3);
        QCOMPARE(KwicHits(), oldHits);
        QVERIFY(ChooseRow(2));
        QVERIFY(PageText().contains(QStringLiteral("青山")));
        // 宋詩 is absent from the new corpus, yet it stays in the tree until the data is reopened.
        QVERIFY(TreeItem(QStringLiteral("詩部\\宋詩\\巻一")));
        QVERIFY(OpenInTree(QStringLiteral("詩部\\唐詩\\巻一")));
        QVERIFY(PageText().trimmed().endsWith(QStringLiteral("山水山山")));
        QVERIFY(DataBar()->isVisible());

        // Reopened: the new catalog, the page shown read anew, the search gone.
        QSignalSpy loaded(m_view, &QWebEngineView::loadFinished);
        QTest::mouseClick(reopen, Qt::LeftButton);
        // The load may already have finished during the click, so a signal recorded before the
        // wait also counts.
        QVERIFY(loaded.wait(30000) || !loaded.isEmpty());
        QVERIFY(DataBar()->isHidden());
        QVERIFY(!TreeItem(QStringLiteral("詩部\\宋詩")));
        QCOMPARE(Tree()->currentItem(), TreeItem(QStringLiteral("詩部\\唐詩\\巻一")));
        QVERIFY(PageText().trimmed().endsWith(QStringLiteral("海上明月")));
        QCOMPARE(List()->topLevelItemCount(), 0);
        // After reopening, the count line holds only its bare label, so no result of the old
        // search is left.
        QCOMPARE(CountLine(), QStringLiteral("検索集計："));
        QVERIFY(!Enabled(ID_KWIC_WINDOW));
        QCOMPARE(KwicHits(), QStringList());
        QVERIFY(Control<QRadioButton>("mainTextRadio")->isChecked());
        QVERIFY(SelectInTree(QStringLiteral("詩部")));
        Search(QStringLiteral("海"));
        // In the new build 海 is on 海上明月, 海月 and 青海: 3 rows, one hit each.
        QCOMPARE(List()->topLevelItemCount(), 3);
        QCOMPARE(KwicHits().size(), 3);
        // The new build is the one read now: the bar has nothing to tell.
        QVERIFY(!m_panel->NewerDataThere());
        // Check runs the test for newer data right away. With nothing newer on disk, the bar must
        // stay hidden.
        static_cast<CDataBar*>(DataBar())->Check();
        QVERIFY(DataBar()->isHidden());
    }

    // The page shown is gone from the new build: no page stays on view.
    void reopeningWithoutThePageShownShowsNone() {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QVERIFY(BuildCorpus(data.path()));
        QVERIFY(Start(data.path()));
        QVERIFY(OpenInTree(QStringLiteral("詩部\\宋詩\\巻一")));
        QVERIFY(PageText().trimmed().endsWith(QStringLiteral("白雪")));
        std::string reason;
        QVERIFY2(RebuildFolder(RebuiltCorpus(), data.path().toStdString(), reason), reason.c_str());
        QTRY_VERIFY_WITH_TIMEOUT(DataBar()->isVisible(), 20000);
        // Here the panel's ReopenData is called directly, not the bar's button.
        QVERIFY(m_panel->ReopenData());
        // The 宋詩 page shown before is not in the new build. The view falls back to about:blank, no
        // tree item is current and the navigator's current item is 0.
        QTRY_COMPARE(m_view->url().toString(), QStringLiteral("about:blank"));
        QCOMPARE(Tree()->currentItem(), nullptr);
        QCOMPARE(m_panel->Logic().Session().Navigator().CurItem(), 0);
        // The scope shown is 詩部, a node that both builds have.
        QCOMPARE(Control<QLabel>("scopeLabel")->text(), QStringLiteral("詩部"));
    }

    void importReportFollowsItsBuild_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("sourceOver");  // a build of a source folder over the import
        QTest::addColumn<bool>("offered");
        // In the first two rows the report belongs to the build that is read, so the command is
        // offered. In the last row a source build replaced the import, so it is not.
        QTest::newRow("data folder") << QStringLiteral("--out") << false << true;
        QTest::newRow("library") << QStringLiteral("--library") << false << true;
        QTest::newRow("source build over the import") << QStringLiteral("--out") << true << false;
    }
    void importReportFollowsItsBuild() {
        QFETCH(QString, option);
        QFETCH(bool, sourceOver);
        QFETCH(bool, offered);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString data = work.filePath(QStringLiteral("data"));
        QVERIFY(ImportWithAFileLeftOut(work.path(), option, data));
        std::string reason;
        if (sourceOver)
            QVERIFY2(RebuildFolder(PanelCorpus(), data.toStdString(), reason), reason.c_str());
        QVERIFY(Start(data));

        QAction* item = m_frame->CommandAction(ID_IMPORT_REPORT);
        QVERIFY(item);
        auto* menu = qobject_cast<QMenu*>(item->parent());
        QVERIFY(menu);
        // The menu is popped up before isEnabled is read, so the state checked is the one a user
        // opening this menu would see.
        menu->popup(m_frame->mapToGlobal(QPoint(10, 10)));
        QCOMPARE(item->isEnabled(), offered);
        menu->close();
        if (!offered) {
            // A command that is not offered must refuse to run and must create no report window.
            QVERIFY(!RunCommand(ID_IMPORT_REPORT));
            QVERIFY(!m_frame->findChild<CImportReportWindow*>());
            return;
        }

        QVERIFY(RunCommand(ID_IMPORT_REPORT));
        auto* window =
            m_frame->findChild<CImportReportWindow*>(QStringLiteral("importReportWindow"));
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("取り込みの報告"));
        QVERIFY(!window->isModal());
        QVERIFY(window->TextView()->isReadOnly());
        // What was left out comes first.
        const QString first = window->TextView()->toPlainText().section(u'\n', 0, 0);
        // The file is named relative to the kanripo root.
        QVERIFY2(first.startsWith(QStringLiteral("KR1a0001/KR1a0001_002.txt")) &&
                     first.contains(QStringLiteral("left out")),
                 qPrintable(first));
        auto* summary = window->findChild<QLabel*>(QStringLiteral("importReportSummary"));
        // One text was imported even though one of its two files was left out.
        QVERIFY(summary && summary->text().startsWith(QStringLiteral("imported 1 text")));
        // Every label, text view and button in the window must carry an accessible name. The
        // object name of any control without one is printed.
        for (QWidget* control : window->findChildren<QWidget*>()) {
            if (qobject_cast<QLabel*>(control) || qobject_cast<QPlainTextEdit*>(control) ||
                qobject_cast<QPushButton*>(control)) {
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
            }
        }
        auto* close = window->findChild<QPushButton*>(QStringLiteral("importReportClose"));
        QVERIFY(close);
        QCOMPARE(close->text(), QStringLiteral("閉じる"));
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!window->isVisible());
    }

private:
    // Serves as the working directory for the whole run; set in initTestCase.
    QTemporaryDir m_cwd;
};

QTEST_MAIN(RebuildTest)
#include "rebuildtest.moc"

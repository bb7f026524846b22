// The main frame: start-up, menus, command states and routing, accelerators, full
// display, panes, about box and shut-down.
#include <QClipboard>
#include <QDir>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>

#include "gui/resources.h"
#include "shell/aboutdlg.h"
#include "shelltest.h"

using namespace vyn;
using namespace vyn::test;

namespace {

// Records the keys that reach a widget.
class CKeyRecorder : public QObject {
public:
    // Records each key press that reaches the filtered widget, skipping lone Alt, Shift and
    // Control presses so only the main key is kept; it returns false, so the event still reaches
    // the widget.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Alt && key != Qt::Key_Shift && key != Qt::Key_Control) keys.append(key);
        return false;
    }
    QList<int> keys;
};

// Lists a menu's captions joined by '|', with "-" for each separator, in the form the menu test
// data use.
QString MenuText(QMenu* menu) {
    QStringList items;
    for (QAction* action : menu->actions()) items.append(action->isSeparator() ? "-" : action->text());
    return items.join(u'|');
}

}  // namespace

class MainFrameTest : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh environment, message recorder and application with no splash, and
    // waits until the frame is shown and active, because the key and focus tests need an active
    // window.
    void init() {
        m_env = std::make_unique<CShellEnvironment>();
        m_messages = std::make_unique<CRecordingPresenter>();
        m_app = std::make_unique<CProbeApp>();
        QVERIFY(m_app->InitInstance(kNoSplash));
        m_frame = m_app->GetMainWnd();
        QVERIFY(m_frame);
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
    }
    // Tears down in reverse order of creation, so the application goes first while the environment
    // and recorder it was started with still exist.
    void cleanup() {
        m_app.reset();
        m_messages.reset();
        m_env.reset();
    }

    void dataOptionNamesTheDataFolder_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("splash");
        const QString cwd = QDir::currentPath();
        // Rows give the arguments, the folder expected (empty when none is named) and whether the
        // splash is shown; a relative folder is resolved against the current directory, and only
        // the row with -Embedding turns the splash off.
        QTest::newRow("none") << QStringList{"vyn"} << QString() << true;
        QTest::newRow("absolute") << QStringList{"vyn", "--data", "/srv/texts"} << "/srv/texts" << true;
        QTest::newRow("relative") << QStringList{"vyn", "--data", "kanripo"} << cwd + "/kanripo" << true;
        QTest::newRow("with =") << QStringList{"vyn", "--data=/srv/texts"} << "/srv/texts" << true;
        QTest::newRow("with other flags") << QStringList{"vyn", "-Embedding", "--data", "/srv/texts"} << "/srv/texts"
                                          << false;
        QTest::newRow("without its folder") << QStringList{"vyn", "--data"} << QString() << true;
    }
    void dataOptionNamesTheDataFolder() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        QFETCH(bool, splash);
        CCommandLineInfo info;
        info.ParseCommandLine(arguments);
        QCOMPARE(info.m_dataFolder, folder);
        QCOMPARE(info.m_bShowSplash, splash);
        // Without --data the data lie beside the program.
        QCOMPARE(DataFolder(), ExecutableFolder());
        SetDataFolder(QStringLiteral("/srv/texts"));
        QCOMPARE(DataFolder(), QStringLiteral("/srv/texts"));
        SetDataFolder({});
        QCOMPARE(DataFolder(), m_env->ProgramFolder());
    }

    void startUpBuildsTheWindowInOrder() {
        // The panel records what it saw at construction and at its initial update; together they
        // show that the panel is built before the page view, tool bar and caption exist, and
        // updated after them but before the page view's own update and before the frame is
        // visible.
        const CProbeLeftForm::Seen& built = m_app->panel->seenAtConstruction;
        QCOMPARE(built.panesBefore, 0);  // the panel is made before the page view
        QVERIFY(!built.viewPointerSet);
        QVERIFY(!built.toolBarInFrame);
        QVERIFY(built.caption.isEmpty());

        const CProbeLeftForm::Seen& updated = m_app->panel->seenAtInitialUpdate;
        QVERIFY(updated.viewPointerSet);
        QVERIFY(updated.toolBarInFrame);
        QCOMPARE(updated.caption, QString::fromUtf8("Velmora--Tessaline（Corvath）"));
        QVERIFY(updated.viewUrlEmpty);  // the page view's own update comes after
        QVERIFY(!updated.frameVisible);

        // After start-up the frame is maximized, the panel is pane (0, 0) at 260 wide with the
        // page view beside it, the panel is active and the page view has loaded a blank page.
        QVERIFY(m_frame->windowState().testFlag(Qt::WindowMaximized));
        QCOMPARE(m_frame->m_wndSplitter.GetPane(0, 0), static_cast<QWidget*>(m_app->panel));
        QCOMPARE(m_frame->m_wndSplitter.GetPane(0, 1), static_cast<QWidget*>(m_frame->m_pBookView));
        QCOMPARE(m_frame->m_wndSplitter.sizes().value(0), 260);
        QCOMPARE(m_frame->GetActiveView(), static_cast<QWidget*>(m_app->panel));
        QTRY_COMPARE(m_frame->m_pBookView->url(), QUrl(QStringLiteral("about:blank")));
        QTRY_COMPARE(m_frame->windowTitle(), QString::fromUtf8("Velmora--Tessaline⑦（Corvath）"));
        QVERIFY(!m_frame->windowIcon().isNull());
        // Nothing lies beside the test's "executable": the index could not be opened.
        QCOMPARE(m_messages->messages, QStringList{QString::fromUtf8("データを開けませんでした。")});
    }

    void menuHoldsTheCaptions_data() {
        // Rows give the popup's index on the menu bar, its caption and its items as MenuText
        // writes them.
        QTest::addColumn<int>("popup");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("items");
        QTest::newRow("file") << 0 << QString::fromUtf8("ファイル(&F)")
                              << QString::fromUtf8("印刷設定(&S)|印刷(&P)|終了(&X)|"
                                                   // added after the form's items
                                                   "-|取り込みの報告…");
        QTest::newRow("edit") << 1 << QString::fromUtf8("編集(&E)")
                              << QString::fromUtf8("コピー(&C)|すべて選択(&Q)");
        QTest::newRow("view") << 2 << QString::fromUtf8("表示(&V)")
                              << QString::fromUtf8("ツールバー(&T)|状態バー(&S)|全表示(&p)|"
                                                   // added after the form's items
                                                   "-|文字を大きく|文字を小さく|標準の大きさ|-|縦書き|文字情報…");
        QTest::newRow("list") << 3 << QString::fromUtf8("一覧")
                              << QString::fromUtf8("上の頁へ(&P)|次の頁へ(&N)|-|上の巻へ|次の巻へ|-|"
                                                   "上の検索結果|次の検索結果|"
                                                   // added after the form's items
                                                   "-|文脈一覧|検索結果を書き出す…|-|前の結果頁|次の結果頁|-|移動…|"
                                                   "この頁から読み進める|-|分布…|詳細検索…");
        QTest::newRow("help") << 4 << QString::fromUtf8("ヘルプ(&H)")
                              << QString::fromUtf8("バージョン(&A)...|ヘルプ");
        // A popup added after the form's.
        QTest::newRow("bookmarks") << 5 << QString::fromUtf8("しおり(&B)")
                                   << QString::fromUtf8("この頁をしおりに挟む…|しおり一覧…|しおりの削除を元に戻す");
    }
    void menuHoldsTheCaptions() {
        QFETCH(int, popup);
        QFETCH(QString, caption);
        QFETCH(QString, items);
        const QList<QAction*> popups = m_frame->menuBar()->actions();
        // Six popups: the five of the form and the bookmarks popup appended after them.
        QCOMPARE(popups.size(), 6);
        QCOMPARE(popups[popup]->text(), caption);
        QCOMPARE(MenuText(popups[popup]->menu()), items);
    }

    // The keys show beside the captions; Shift+F3 joins Alt+F3.
    void menusShowTheKeys() {
        const QList<QAction*> popups = m_frame->menuBar()->actions();
        QMap<QString, QString> keys;
        // Reads the keys of the view, list and bookmarks popups, keyed by caption; an item with
        // several keys shows them joined by "; ".
        for (int popup : {2, 3, 5}) {
            for (QAction* action : popups[popup]->menu()->actions()) {
                keys[action->text()] = QKeySequence::listToString(action->shortcuts());
            }
        }
        const struct {
            const char* item;
            QString keys;
        } expected[] = {
            {"次の検索結果", QStringLiteral("F3")},
            {"上の検索結果", QStringLiteral("Alt+F3; Shift+F3")},
            {"文脈一覧", QStringLiteral("F7")},
            {"次の結果頁", QStringLiteral("F8")},
            {"前の結果頁", QStringLiteral("Shift+F8")},
            {"移動…", QStringLiteral("F4")},
            {"この頁をしおりに挟む…", QStringLiteral("F9")},
            {"しおり一覧…", QStringLiteral("Shift+F9")},
            {"文字を大きく", QStringLiteral("Alt++; Alt+Shift++; Alt+=")},
            {"文字を小さく", QStringLiteral("Alt+-")},
            {"標準の大きさ", QStringLiteral("Alt+0")},
        };
        for (const auto& e : expected) QCOMPARE(keys.value(QString::fromUtf8(e.item)), e.keys);
        // A menu draws the first key only: the item's tool tip names every key.
        for (int popup : {2, 3, 5}) {
            QVERIFY(popups[popup]->menu()->toolTipsVisible());
            for (QAction* action : popups[popup]->menu()->actions()) {
                // Only items with two or more keys are checked, since a menu draws only the first
                // key.
                if (action->shortcuts().size() < 2) continue;
                for (const QKeySequence& key : action->shortcuts()) {
                    QVERIFY2(action->toolTip().contains(key.toString(QKeySequence::NativeText)),
                             qPrintable(action->toolTip()));
                }
            }
        }
        QCOMPARE(keys.value(QStringLiteral("この頁から読み進める")), QStringLiteral("Shift+F4"));
        // No added key is one of the table's, and none takes Ctrl, which the page
        // view refuses.
        for (const Accelerator& added : ExtraAccelerators()) {
            QVERIFY(!added.modifiers.testFlag(Qt::ControlModifier));
            for (const Accelerator& own : AcceleratorTable()) {
                QVERIFY(!(own.key == added.key && own.modifiers == added.modifiers));
            }
        }
        // Copy carries both Ctrl+C and Ctrl+Ins.
        for (QAction* action : popups[1]->menu()->actions()) {
            if (action->text() == QString::fromUtf8("コピー(&C)")) {
                QCOMPARE(QKeySequence::listToString(action->shortcuts()), QStringLiteral("Ctrl+C; Ctrl+Ins"));
            }
        }
    }

    void frameCommandsFollowThePage_data() {
        QTest::addColumn<int>("id");
        QTest::newRow("print setup") << 32776;
        QTest::newRow("print") << 32777;
        QTest::newRow("copy") << 57634;
        QTest::newRow("select all") << 32778;
    }
    // Print setup, print, copy and select all are disabled while no page is shown and enabled once
    // one is loaded; the menu is open while its item's state is read, and the tool bar button,
    // where there is one, may lag and is polled.
    void frameCommandsFollowThePage() {
        QFETCH(int, id);
        QAction* item = m_frame->CommandAction(id);
        QVERIFY(item);
        QMenu* menu = qobject_cast<QMenu*>(item->parent());
        QVERIFY(menu);
        menu->popup(m_frame->mapToGlobal(QPoint(10, 10)));
        QVERIFY(!item->isEnabled());
        menu->close();
        if (QAction* button = m_frame->ToolBarAction(id)) QTRY_VERIFY(!button->isEnabled());

        QTemporaryDir pages;
        const QString page = WritePage(pages.path(), QStringLiteral("p.html"), QStringLiteral("<p>頁</p>"));
        QVERIFY(NavigateAndWait(m_frame->m_pBookView, page));
        menu->popup(m_frame->mapToGlobal(QPoint(10, 10)));
        QVERIFY(item->isEnabled());
        menu->close();
        if (QAction* button = m_frame->ToolBarAction(id)) QTRY_VERIFY(button->isEnabled());
    }

    void copyFollowsTheSelectionWhileThePageIsActive() {
        QTemporaryDir pages;
        const QString page = WritePage(pages.path(), QStringLiteral("p.html"), QStringLiteral("<p>頁の本文</p>"));
        QVERIFY(NavigateAndWait(m_frame->m_pBookView, page));
        // With the page view active, copy follows the page's selection, while print setup keeps
        // the frame's rule.
        m_frame->SetActiveView(m_frame->m_pBookView);
        QVERIFY(!m_frame->UpdateCommand(57634).m_bEnabled);
        QVERIFY(m_frame->UpdateCommand(32776).m_bEnabled);  // still the frame's rule
        m_frame->m_pBookView->SelectAll();
        QTRY_VERIFY(m_frame->UpdateCommand(57634).m_bEnabled);

        // Back in the panel, the frame's limited copy takes the page's selection.
        QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
        m_frame->SetActiveView(m_app->panel);
        QSignalSpy finished(m_frame->m_pBookView, &CBookView::limitedCopyFinished);
        // With the panel active, copy still takes the page's selected text and reports through
        // limitedCopyFinished, which may come later, so the test waits for it.
        QVERIFY(m_frame->OnCommand(57634));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(QGuiApplication::clipboard()->text().trimmed(), QString::fromUtf8("頁の本文"));
    }

    void statusAndToolBarItems() {
        // Command 59392 is checked while the tool bar shows, and each OnCommand with it toggles
        // the bar.
        const CCmdUI status = m_frame->UpdateCommand(59393);
        QVERIFY(status.m_bEnabled);
        QVERIFY(!status.m_bChecked);
        QVERIFY(m_frame->UpdateCommand(59392).m_bChecked);
        QVERIFY(m_frame->OnCommand(59392));
        QVERIFY(m_frame->m_wndToolBar.isHidden());
        QVERIFY(!m_frame->UpdateCommand(59392).m_bChecked);
        QVERIFY(m_frame->OnCommand(59392));
        QVERIFY(!m_frame->m_wndToolBar.isHidden());
        // Commands nobody handles are disabled.
        QVERIFY(!m_frame->UpdateCommand(57600).m_bEnabled);
        QVERIFY(!m_frame->OnCommand(57600));
    }

    void acceleratorReachesCommandAndFocusedWidget_data() {
        // Rows give a key, its modifiers and the command it should run, or 0 where none should
        // run.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("command");
        QTest::newRow("F3 next hit") << int(Qt::Key_F3) << int(Qt::NoModifier) << 32806;
        QTest::newRow("Alt+F3 previous hit") << int(Qt::Key_F3) << int(Qt::AltModifier) << 32805;
        QTest::newRow("key without accelerator") << int(Qt::Key_F4) << int(Qt::NoModifier) << 0;
    }
    // The key must reach the focused edit as well as run its command exactly once, counted both by
    // the panel and by commandExecuted.
    void acceleratorReachesCommandAndFocusedWidget() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, command);
        QLineEdit* edit = m_app->panel->edit;
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        CKeyRecorder recorder;
        edit->installEventFilter(&recorder);
        QSignalSpy executed(m_frame, &CMainFrame::commandExecuted);
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(recorder.keys, QList<int>{key});
        if (command) {
            QCOMPARE(m_app->panel->commandCount.value(command), 1);
            QCOMPARE(executed.size(), 1);
            QCOMPARE(executed[0][0].toInt(), command);
        } else {
            QCOMPARE(executed.size(), 0);
        }
    }

    // The accelerators must leave Ctrl+V to the edit, so pasting into the panel still works.
    void ctrlVStillPastesIntoThePanel() {
        QGuiApplication::clipboard()->setText(QString::fromUtf8("貼り付け"));
        QLineEdit* edit = m_app->panel->edit;
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QString::fromUtf8("貼り付け"));
    }

    void fullDisplayTogglesThePanel() {
        // Command 32774 (full display) hides the panel and its splitter column and makes the page
        // view active, leaving the command enabled and unchecked; running it again shows the panel
        // at 260 wide once more.
        ST_SplitterWnd& splitter = m_frame->m_wndSplitter;
        QCOMPARE(m_frame->GetActiveView(), static_cast<QWidget*>(m_app->panel));
        m_frame->CommandAction(32774)->trigger();
        QVERIFY(m_app->panel->isHidden());
        QCOMPARE(m_frame->GetActiveView(), static_cast<QWidget*>(m_frame->m_pBookView));
        QVERIFY(splitter.IsColumnHidden(0));
        const CCmdUI state = m_frame->UpdateCommand(32774);
        QVERIFY(state.m_bEnabled);
        QVERIFY(!state.m_bChecked);
        m_frame->CommandAction(32774)->trigger();
        QVERIFY(!m_app->panel->isHidden());
        QTRY_COMPARE(splitter.sizes().value(0), 260);
        // The page view stays active after the panel comes back.
        QCOMPARE(m_frame->GetActiveView(), static_cast<QWidget*>(m_frame->m_pBookView));
    }

    // F6 moves the active pane from the panel to the page view and Shift+F6 moves it back; a click
    // makes the clicked pane active. The click goes to the page view's focus proxy when it has
    // one.
    void clickAndF6MoveTheActivePane() {
        QLineEdit* edit = m_app->panel->edit;
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        QTest::keyClick(edit, Qt::Key_F6);
        QCOMPARE(m_frame->GetActiveView(), static_cast<QWidget*>(m_frame->m_pBookView));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(m_frame->GetActiveView(), static_cast<QWidget*>(m_app->panel));
        QTest::mouseClick(m_frame->m_pBookView->focusProxy() ? m_frame->m_pBookView->focusProxy()
                                                             : m_frame->m_pBookView,
                          Qt::LeftButton);
        QCOMPARE(m_frame->GetActiveView(), static_cast<QWidget*>(m_frame->m_pBookView));
        QTest::mouseClick(edit, Qt::LeftButton);
        QCOMPARE(m_frame->GetActiveView(), static_cast<QWidget*>(m_app->panel));
    }

    void aboutBoxCloses_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("left button release") << "release";
        QTest::newRow("enter") << "enter";
        QTest::newRow("escape") << "escape";
    }
    void aboutBoxCloses() {
        QFETCH(QString, how);
        // The single-shot timer fires inside the modal loop that OnCommand enters, where it
        // records the dialog and its size and closes it by the row's method.
        QPointer<QWidget> seen;
        QSize seenSize;
        QTimer::singleShot(0, this, [&] {
            seen = QApplication::activeModalWidget();
            if (!seen) return;
            seenSize = seen->size();
            if (how == "release") {
                QTest::mouseRelease(seen, Qt::LeftButton, {}, QPoint(100, 100));
            } else {
                QTest::keyClick(seen, how == "enter" ? Qt::Key_Return : Qt::Key_Escape);
            }
        });
        // Never left open if the test above fails.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        guard.start(20000);
        QVERIFY(m_frame->OnCommand(57664));
        QVERIFY(guard.isActive());
        // The QPointer is null if the dialog was deleted on closing; otherwise it must be the
        // about box, opened at its fixed size.
        QVERIFY(qobject_cast<CAboutDlg*>(seen.data()) || seen.isNull());
        QCOMPARE(seenSize, QSize(CAboutDlg::kWidth, CAboutDlg::kHeight));
    }

    void shutDownWritesTheLayoutAndStartsTheCompanion_data() {
        // Rows give the panel width, whether the panel is hidden before shut-down, and whether a
        // companion program is placed beside the program.
        QTest::addColumn<int>("panelWidth");
        QTest::addColumn<bool>("hidePanel");
        QTest::addColumn<bool>("companion");
        QTest::newRow("as started") << 260 << false << false;
        QTest::newRow("bar dragged to 300") << 300 << false << true;
        QTest::newRow("panel hidden") << 300 << true << true;
    }
    void shutDownWritesTheLayoutAndStartsTheCompanion() {
        QFETCH(int, panelWidth);
        QFETCH(bool, hidePanel);
        QFETCH(bool, companion);
        const QString marker = m_env->ProgramFolder() + QStringLiteral("/end.ran");
        // The companion is a script named end.exe that creates end.ran in its own folder, so the
        // marker shows it was run.
        if (companion) {
            QFile program(m_env->ProgramFolder() + QStringLiteral("/end.exe"));
            QVERIFY(program.open(QIODevice::WriteOnly));
            program.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/end.ran\"\n");
            program.close();
            program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
        }
        ST_SplitterWnd& splitter = m_frame->m_wndSplitter;
        // The splitter's total width is kept, so the page view takes whatever the panel leaves.
        const int total = splitter.sizes().value(0) + splitter.sizes().value(1);
        splitter.setSizes({panelWidth, total - panelWidth});
        const int viewWidth = splitter.sizes().value(1);
        QCOMPARE(splitter.sizes().value(0), panelWidth);
        if (hidePanel) m_frame->OnCommand(32774);
        const QString pageFile = m_app->panel->PageFilePath(CLeftForm::kCatalogPageFile);
        QVERIFY(!pageFile.isEmpty());

        QPointer<CMainFrame> frame = m_frame;
        // Command 57665 hides the frame without deleting it, and the panel has already removed its
        // page file's folder; ExitInstance then deletes the frame.
        QVERIFY(m_frame->OnCommand(57665));
        QVERIFY(!frame.isNull() && !frame->isVisible());
        QVERIFY(!QFileInfo::exists(QFileInfo(pageFile).absolutePath()));  // panel removed it
        m_app->ExitInstance();
        QVERIFY(frame.isNull());
        // The saved layout reads the hidden flag (0 when the panel is hidden, -1 otherwise), the
        // panel width, -1 and the view width; for "panel hidden" that is "0 300 -1" and the view
        // width, keeping the width set before hiding.
        const QString expected =
            QStringLiteral("%1 %2 -1 %3").arg(hidePanel ? 0 : -1).arg(panelWidth).arg(viewWidth);
        QCOMPARE(m_env->ProfileValue(QStringLiteral("SplitterWnd/Panes_0")), expected);
        // The marker must appear when the companion exists and must not when it does not; the
        // companion may finish after shut-down, so it is polled.
        if (companion) {
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 20000);
        } else {
            QVERIFY(!QFileInfo::exists(marker));
        }
    }

private:
    // Made in init and released in cleanup for each test.
    std::unique_ptr<CShellEnvironment> m_env;
    std::unique_ptr<CRecordingPresenter> m_messages;
    std::unique_ptr<CProbeApp> m_app;
    // Not owned: it comes from the application, which deletes it.
    CMainFrame* m_frame = nullptr;
};

QTEST_MAIN(MainFrameTest)
#include "mainframetest.moc"

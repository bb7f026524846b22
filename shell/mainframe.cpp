/*
 * Builds the main window and routes every command through it. LoadFrame builds the menu from
 * MainMenu and installs an application-wide filter that hands each event to PreTranslateMessage.
 * It then creates the splitter with the panel and page view, adds the toolbar and data bar, and
 * starts a timer that keeps toolbar buttons current. Menu actions, toolbar buttons, accelerator
 * keys and the page view all end in OnCommand, which checks UpdateCommand and then walks
 * OnCmdMsg's route: active view, document, the frame's own handlers, application. Secondary
 * windows are made on first request and held by QPointer. Closing runs DestroyWindow once, tearing
 * down the panes before the object, then starts a companion program and schedules deletion.
 */
#include "shell/mainframe.h"

#include <QApplication>
#include <QDebug>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolTip>

#include "shell/exportdialog.h"
#include "gui/images.h"
#include "gui/launcher.h"
#include "gui/messagebox.h"
#include "gui/platform.h"
#include "gui/qtstrings.h"
#include "gui/resource.h"
#include "gui/resources.h"
#include "panel/importreport.h"
#include "panelui/leftform.h"
#include "shell/bookapp.h"
#include "shell/bookdoc.h"
#include "shell/bookview.h"
#include "shell/databar.h"
#include "shell/charinfowindow.h"
#include "shell/distributionwindow.h"
#include "shell/importreportwindow.h"
#include "shell/kwicwindow.h"
#include "shell/splashwnd.h"

namespace vyn {

namespace {

// How often toolbar buttons follow their commands' states.
constexpr int kIdleUpdateMs = 200;

// Hands every event of the application to the frame before it is delivered.
class CMessageFilter : public QObject {
public:
    // The frame is not owned: the frame keeps this filter in m_keyFilter and removes it from the
    // application in DestroyWindow.
    explicit CMessageFilter(CMainFrame* frame) : m_frame(frame) {}
    // Returning true swallows the event; the frame only sees events the splash declines.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The splash sees every event first.
        if (CSplashWnd::PreTranslateAppMessage(watched, event)) return true;
        return m_frame->PreTranslateMessage(watched, event);
    }

private:
    CMainFrame* m_frame;
};

// The menu text of a bookmark: where it leads and its note; "&" shown as itself.
QString BookmarkMenuText(const Bookmark& bookmark) {
    QString text = FromUtf16(BookmarkTitle(bookmark));
    if (!bookmark.note.empty()) text += QStringLiteral("　") + FromUtf16(bookmark.note);
    constexpr int kMaxMenuText = 60;
    // Trims to 60 characters counting the ellipsis: a 75-character text keeps its first 59
    // characters plus '…'.
    if (text.size() > kMaxMenuText) text = text.left(kMaxMenuText - 1) + u'…';
    // Doubling happens after trimming, so a trailing single '&' is not cut into a mnemonic marker,
    // and Qt shows each '&' as a literal character.
    return text.replace(u'&', QStringLiteral("&&"));
}

// True when widget is the pane itself or lies anywhere below it; false if either is null, so
// callers may pass a pane pointer that has been reset.
bool IsInside(const QWidget* pane, const QWidget* widget) {
    return pane && widget && (pane == widget || pane->isAncestorOf(widget));
}

}  // namespace

CMainFrame::CMainFrame(CBookApp* app, CBookDoc* doc, PanelFactory createPanel)
    : m_wndSplitter(0), m_pApp(app), m_pDocument(doc), m_createPanel(std::move(createPanel)) {
    setObjectName(QStringLiteral("CMainFrame"));
    setAccessibleName(AppName());
    m_idleUpdate.setInterval(kIdleUpdateMs);
    // The timer refreshes only toolbar actions; menu actions are refreshed as their menu opens. It
    // starts at the end of OnCreate and stops in DestroyWindow.
    connect(&m_idleUpdate, &QTimer::timeout, this,
            [this] { UpdateActions(m_toolActions.values()); });
}

CMainFrame::~CMainFrame() {
    // Does nothing if closeEvent already ran it, so the teardown happens once on either path.
    DestroyWindow();
    // The toolbar is a member object, so it is taken out of the main window before the members are
    // destroyed.
    removeToolBar(&m_wndToolBar);
}

bool CMainFrame::LoadFrame() {
    // The menu actions exist before the window is built; OnCreate's result is the result of the
    // whole load.
    BuildMenu();
    return OnCreate();
}

void CMainFrame::BuildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menu128"));
    bar->setAccessibleName(QStringLiteral("メニュー"));
    for (const PopupMenu& popup : MainMenu()) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(popup.caption));
        // Names derive from the caption: a popup titled 'X' becomes 'menu_X'.
        menu->setObjectName(QStringLiteral("menu_%1").arg(menu->title()));
        menu->setAccessibleName(menu->title());
        menu->setToolTipsVisible(true);
        for (const MenuItem& item : popup.items) {
            // An item id of 0 marks a separator, not a command.
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            // The action's object name 'command_<id>' is what UpdateActions parses back into the
            // command id.
            QAction* action = MakeAction(item.id, QString::fromUtf8(item.text), menu);
            // The keys are shown beside the caption. They act only while the menu
            // is open: otherwise the accelerator filter runs them (PreTranslateMessage).
            action->setShortcuts(KeysOf(item.id));
            action->setShortcutContext(Qt::WidgetShortcut);
            // A menu shows the first key only; the tool tip names them all.
            if (action->shortcuts().size() > 1) {
                QStringList keys;
                for (const QKeySequence& key : action->shortcuts()) keys << key.toString(QKeySequence::NativeText);
                // A caption '&X' with two keys gives 'X' followed by both keys joined by ' / '
                // inside full-width parentheses.
                action->setToolTip(QString(action->text()).remove(u'&') + QStringLiteral("（") +
                                   keys.join(QStringLiteral(" / ")) + QStringLiteral("）"));
            }
            menu->addAction(action);
            // QMap::insert replaces, so if an id appears twice only its last action is kept for
            // CommandAction.
            m_actions.insert(item.id, action);
        }
        // The popup owning the ID_BOOKMARK_ADD action is the bookmarks menu. It rebuilds its list
        // on each opening, and this slot is connected before the state refresh below, so Qt runs
        // it first and the new entries are updated too.
        if (m_actions.contains(ID_BOOKMARK_ADD) && m_actions.value(ID_BOOKMARK_ADD)->parent() == menu) {
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { ListBookmarks(menu); });
        }
        // Menus show the states of the moment they open.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateActions(menu->actions()); });
    }
}

// Triggering goes through OnCommand, so the enabled state is checked again at the moment the
// action fires.
QAction* CMainFrame::MakeAction(int id, const QString& text, QWidget* owner) {
    auto* action = new QAction(text, owner);
    action->setObjectName(QStringLiteral("command_%1").arg(id));
    const CommandPrompt prompt = PromptOf(id);
    if (!prompt.toolTip.isEmpty()) action->setToolTip(prompt.toolTip);
    if (!prompt.prompt.isEmpty()) action->setStatusTip(prompt.prompt);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    return action;
}

void CMainFrame::ListBookmarks(QMenu* menu) {
    // Drops the entries of the previous opening, separator included, by their bookmarkItem tag.
    // actions() returns a list by value, so removing entries does not disturb the loop.
    for (QAction* action : menu->actions()) {
        if (action->property("bookmarkItem").toBool()) {
            menu->removeAction(action);
            delete action;
        }
    }
    // Without a panel the menu keeps only its fixed items.
    if (!m_pLeftForm) return;
    // Reloaded first, so bookmarks added since the last opening appear.
    m_pLeftForm->ReloadBookmarks();
    if (m_pLeftForm->Bookmarks().Items().empty()) return;
    const std::vector<Bookmark>& items = m_pLeftForm->Bookmarks().Items();
    menu->addSeparator()->setProperty("bookmarkItem", true);
    // At most kBookmarkMenuItems entries; bookmark i gets command id ID_BOOKMARK_FIRST + i, so the
    // third one is ID_BOOKMARK_FIRST + 2.
    for (std::size_t i = 0; i < items.size() && i < static_cast<std::size_t>(kBookmarkMenuItems); ++i) {
        QAction* action = MakeAction(ID_BOOKMARK_FIRST + static_cast<int>(i), BookmarkMenuText(items[i]), menu);
        action->setProperty("bookmarkItem", true);
        menu->addAction(action);
    }
}

// Records each button's action by id in m_toolActions, the list the idle timer refreshes; buttons
// without an action are left out.
bool CMainFrame::CreateToolBar() {
    m_wndToolBar.setObjectName(QStringLiteral("toolBar128"));
    m_wndToolBar.setAccessibleName(QStringLiteral("ツールバー"));
    m_wndToolBar.setWindowTitle(QStringLiteral("ツールバー"));
    m_wndToolBar.setProperty("controlId", AFX_IDW_TOOLBAR);
    if (!m_wndToolBar.Create()) return false;
    for (int i = 0; i < m_wndToolBar.GetCount(); ++i) {
        const int id = m_wndToolBar.GetItemID(i);
        if (QAction* action = m_wndToolBar.CommandAction(id)) m_toolActions.insert(id, action);
    }
    // Button clicks take the same route as menu commands.
    connect(&m_wndToolBar, &CXToolBar::commandIssued, this, [this](int id) { OnCommand(id); });
    // The panel pointer was set in OnCreateClient, so the toolbar has to be created after the
    // splitter.
    if (m_wndToolBar.m_pLeftForm) m_wndToolBar.m_pLeftForm->AttachPageSlider(&m_wndToolBar);
    return true;
}

bool CMainFrame::OnCreate() {
    // From here on every event of the application passes the frame, and the splash
    // before it.
    m_keyFilter = std::make_unique<CMessageFilter>(this);
    qApp->installEventFilter(m_keyFilter.get());
    // Shown before the panes are built, so the splash is up while they are made.
    CSplashWnd::ShowSplashScreen(this);
    OnCreateClient();
    // The panes install application filters of their own (the panel's Enter); the
    // last one installed runs first, and the splash must see a key before them.
    qApp->removeEventFilter(m_keyFilter.get());
    qApp->installEventFilter(m_keyFilter.get());

    // Failure stops the load before the toolbar is added or the timer starts, and LoadFrame
    // returns false.
    if (!CreateToolBar()) {
        qDebug("Failed to create toolbar\n");
        return false;
    }
    m_wndToolBar.setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    m_wndToolBar.setMovable(true);
    addToolBar(Qt::TopToolBarArea, &m_wndToolBar);
    m_dataBar = new CDataBar(this);
    // The break puts the data bar on its own row under the toolbar.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_dataBar);
    // The data bar gets this test for a newer build; it answers false while there is no panel.
    m_dataBar->Watch([this] { return m_pLeftForm && m_pLeftForm->NewerDataThere(); });
    connect(m_dataBar, &CDataBar::reopenRequested, this, [this] {
        if (m_pLeftForm) m_pLeftForm->ReopenData();
    });

    setWindowTitle(QString::fromUtf8(kFrameCaption));
    setWindowIcon(LoadFrameIcon());

    // Started last, once the toolbar actions it refreshes exist.
    m_idleUpdate.start();
    return true;
}

bool CMainFrame::OnCreateClient() {
    // Column 0 gets the panel from the factory, or nothing if the factory is empty; column 1
    // always gets a CBookView.
    m_wndSplitter.Create(
        this, [this](QWidget* parent) -> QWidget* { return m_createPanel ? m_createPanel(parent) : nullptr; },
        [](QWidget* parent) -> QWidget* { return new CBookView(parent); }, true, AFX_IDW_PANE_FIRST);
    setCentralWidget(&m_wndSplitter);
    // qobject_cast gives null if the factory made no CLeftForm, which is why each later use of the
    // panel checks it.
    m_pLeftForm = qobject_cast<CLeftForm*>(m_wndSplitter.GetPane(0, 0));
    m_pBookView = qobject_cast<CBookView*>(m_wndSplitter.GetPane(0, 1));
    // The toolbar's window does not exist yet; it will show pages through the panel.
    m_wndToolBar.m_pLeftForm = dynamic_cast<CPageSliderTarget*>(m_pLeftForm);
    // Everything below needs both panes; with one missing, the panes and the secondary windows are
    // simply not linked.
    if (m_pLeftForm && m_pBookView) {
        connect(m_pLeftForm, &CLeftForm::navigateRequested, m_pBookView, &CBookView::Navigate2);
        connect(m_pLeftForm, &CLeftForm::searchCompleted, this, [this] {
            // Only windows already shown are refreshed here; hidden ones fetch the hits themselves
            // when next asked for.
            if (m_kwicWindow && m_kwicWindow->isVisible()) ShowKwicWindow();
            if (m_distributionWindow && m_distributionWindow->isVisible()) ShowDistributionWindow();
        });
        // The hits of the former build go with its search.
        connect(m_pLeftForm, &CLeftForm::dataReopened, this, [this] {
            // Updated even while hidden, so a window shown later does not keep hits from the
            // former build.
            if (m_kwicWindow) m_kwicWindow->SetSearch(m_pLeftForm->Logic().HitsOfSearch());
            if (m_distributionWindow) {
                m_distributionWindow->SetSearch(m_pLeftForm->Logic().HitsOfWholeSearch(),
                                                m_pLeftForm->Logic().Catalog());
            }
        });
        // A facet narrows what the hits in context read, not where the hits fall.
        connect(m_pLeftForm, &CLeftForm::resultsNarrowed, this, [this] {
            if (m_kwicWindow && m_kwicWindow->isVisible()) {
                m_kwicWindow->SetSearch(m_pLeftForm->Logic().HitsOfSearch());
            }
        });
        m_pBookView->SetCitationSource([this] { return m_pLeftForm ? m_pLeftForm->CitationText() : QString(); });
        // The page view asks the frame's route whether a command is enabled and runs it through
        // OnCommand, so its own menu keeps the same rules.
        m_pBookView->SetFrameCommands([this](int id) { return UpdateCommand(id).m_bEnabled; },
                                      [this](int id) { OnCommand(id); });
        // The character window follows the selection while it is shown.
        connect(m_pBookView, &QWebEngineView::selectionChanged, this, [this] {
            if (!m_charInfoWindow || !m_charInfoWindow->isVisible() || !m_pBookView) return;
            // The answer arrives asynchronously; the QPointer is null by then if the frame was
            // deleted.
            const QPointer<CMainFrame> self(this);
            m_pBookView->CharacterAt(std::nullopt, [self](const QString& character) {
                // follow = true only refreshes a window already shown, and skips a character it
                // already shows.
                if (self && !character.isEmpty()) self->ShowCharInfoFor(character, true);
            });
        });
        connect(m_pBookView, &CBookView::characterHovered, this, [this](const QString& character, const QPoint& at) {
            // Only the first distinct character of the hovered text is described; empty text hides
            // any tip.
            const std::vector<char32_t> chars = DistinctChars(ToUtf16(character));
            if (chars.empty()) {
                QToolTip::hideText();
                return;
            }
            // CharLookup opens the dictionary on first hover if nothing opened it before.
            const CharFacts facts = CharLookup().Facts(chars[0]);
            QString tip = QString::fromUcs4(&chars[0], 1) + QStringLiteral("　") + FromUtf8(CodePointName(chars[0]));
            // The description is added on a second line only when it is non-empty.
            if (const std::string line = ShortDescription(facts); !line.empty()) tip += u'\n' + FromUtf8(line);
            QToolTip::showText(at, tip, m_pBookView);
        });
    }
    // A user who widened the panel wants it back at that width.
    m_wndSplitter.RestorePanelWidth();
    return true;
}

// Panes get their initial update left to right.
void CMainFrame::InitialUpdateFrame() {
    for (int col = 0; col < 2; ++col) {
        if (auto* view = dynamic_cast<CPaneView*>(m_wndSplitter.GetPane(0, col))) {
            view->OnInitialUpdate();
        }
    }
    const QString docTitle = m_pDocument ? m_pDocument->GetTitle() : QString();
    // Only the first line of kDocString is the base title: 'A\nB' gives 'A'.
    const QString baseTitle = QString::fromUtf8(kDocString).section(u'\n', 0, 0);
    QString caption = docTitle + QStringLiteral(" - ") + baseTitle;
    for (int col = 0; col < 2; ++col) {
        if (auto* view = dynamic_cast<CPaneView*>(m_wndSplitter.GetPane(0, col))) {
            // A pane with a caption of its own replaces the document title; if both panes have
            // one, the page view's wins because it is checked last.
            if (!view->Caption().isEmpty()) caption = view->Caption();
        }
    }
    setWindowTitle(caption);
    // The panel is the active pane, unless it came back hidden: then the page view is.
    QWidget* panel = m_wndSplitter.GetPane(0, 0);
    SetActiveView(panel && !m_wndSplitter.IsColumnHidden(0) ? panel : m_wndSplitter.GetPane(0, 1));
}

// Checking the state again here means a stale button or a key press still cannot run a disabled
// command.
bool CMainFrame::OnCommand(int id) {
    const CCmdUI state = UpdateCommand(id);
    if (!state.m_bEnabled) return false;
    // commandExecuted fires only when some handler on the route took the command.
    if (!OnCmdMsg(id, CmdCode::kCommand, nullptr)) return false;
    emit commandExecuted(id);
    return true;
}

// A handler that answers kUpdate fills ui itself. Otherwise the command is enabled exactly when
// some handler would take it (kQuery), and it is shown unchecked.
CCmdUI CMainFrame::UpdateCommand(int id) {
    CCmdUI ui(id);
    if (!OnCmdMsg(id, CmdCode::kUpdate, &ui)) {
        ui.Enable(OnCmdMsg(id, CmdCode::kQuery, nullptr));
        ui.SetCheck(false);
    }
    return ui;
}

// The first handler to return true wins, so the active view can claim an id before the document,
// the frame or the application.
bool CMainFrame::OnCmdMsg(int id, CmdCode code, CCmdUI* ui) {
    // A pane that is not a command target gives null here and is skipped.
    if (auto* view = dynamic_cast<CCmdTarget*>(GetActiveView())) {
        if (view->OnCmdMsg(id, code, ui)) return true;
    }
    if (m_pDocument && m_pDocument->OnCmdMsg(id, code, ui)) return true;
    if (OnFrameCmdMsg(id, code, ui)) return true;
    return m_pApp && m_pApp->OnCmdMsg(id, code, ui);
}

bool CMainFrame::OnFrameCmdMsg(int id, CmdCode code, CCmdUI* ui) {
    // Panel commands go only to the panel: with no panel they are unhandled, and no other frame
    // handler is tried.
    if (CLeftForm::HandlesCommand(id)) return m_pLeftForm && m_pLeftForm->OnCmdMsg(id, code, ui);
    // Each handler claims its own ids and answers false for the rest, so the first one that owns
    // id decides.
    return OnPageCmdMsg(id, code, ui) || OnViewCmdMsg(id, code, ui) || OnListCmdMsg(id, code, ui) ||
           OnWindowCmdMsg(id, code) || OnReportCmdMsg(id, code, ui);
}

bool CMainFrame::OnPageCmdMsg(int id, CmdCode code, CCmdUI* ui) {
    if (id != ID_PRINT_SETUP && id != ID_PRINT_NOW && id != ID_EDIT_COPY && id != ID_SELECT_ALL) return false;
    // kUpdate arrives only from UpdateCommand, which always passes a CCmdUI, so ui is set here.
    if (code == CmdCode::kUpdate) {
        // Nothing to print or copy until a page has been shown.
        ui->Enable(m_pBookView && m_pBookView->GetLocationURL() != QLatin1String(CBookView::kBlank));
    } else if (code == CmdCode::kCommand && m_pBookView) {
        if (id == ID_PRINT_SETUP) {
            // Print setup opens the preview; both print commands pass the no-prompt option.
            m_pBookView->ExecWB(OLECMDID_PRINTPREVIEW, OLECMDEXECOPT_DONTPROMPTUSER);
        } else if (id == ID_PRINT_NOW) {
            m_pBookView->ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DONTPROMPTUSER);
        } else if (id == ID_EDIT_COPY) {
            // A field of the panel with a selection copies that itself; the page's
            // copy, which lands later, would replace it.
            if (!CopyPanelFieldSelection()) m_pBookView->CopyLimited();
        } else {
            // The remaining id here is ID_SELECT_ALL.
            m_pBookView->SelectAll();
        }
    }
    return true;
}

bool CMainFrame::OnViewCmdMsg(int id, CmdCode code, CCmdUI* ui) {
    switch (id) {
        case ID_VIEW_FULL:
            if (code == CmdCode::kUpdate) {
                ui->Enable(true);
                ui->SetCheck(false);
            } else if (code == CmdCode::kCommand) {
                // Full display hides or shows the panel column; the item never shows a check.
                m_wndSplitter.ToggleColumn(0);
            }
            return true;
        case ID_VIEW_TOOLBAR:
            if (code == CmdCode::kUpdate) {
                ui->Enable(true);
                ui->SetCheck(!m_wndToolBar.isHidden());
            } else if (code == CmdCode::kCommand) {
                // Shows the toolbar if it is hidden, hides it otherwise.
                m_wndToolBar.setVisible(m_wndToolBar.isHidden());
            }
            return true;
        case ID_VIEW_STATUS_BAR:
            // There is no status bar: enabled, unchecked, nothing to do.
            if (code == CmdCode::kUpdate) {
                ui->Enable(true);
                ui->SetCheck(false);
            }
            return true;
        case ID_VIEW_VERTICAL:
            if (code == CmdCode::kUpdate) {
                ui->Enable(m_pBookView != nullptr);
                ui->SetCheck(m_pBookView && m_pBookView->Vertical());
            } else if (code == CmdCode::kCommand && m_pBookView) {
                m_pBookView->SetVertical(!m_pBookView->Vertical());
            }
            return true;
        case ID_CHAR_INFO:
            if (code == CmdCode::kUpdate) {
                ui->Enable(m_pBookView && m_pBookView->GetLocationURL() != QLatin1String(CBookView::kBlank));
            } else if (code == CmdCode::kCommand) {
                ShowCharInfo();
            }
            return true;
        case ID_ZOOM_IN:
        case ID_ZOOM_OUT:
        case ID_ZOOM_RESET: {
            // Maps the command to a zoom step: in 1, out -1, reset 0. The same step decides both
            // the enabled state and what runs.
            const int direction = id == ID_ZOOM_IN ? 1 : id == ID_ZOOM_OUT ? -1 : 0;
            if (code == CmdCode::kUpdate) {
                ui->Enable(m_pBookView && m_pBookView->CanStepZoom(direction));
            } else if (code == CmdCode::kCommand && m_pBookView) {
                m_pBookView->StepZoom(direction);
            }
            return true;
        }
        default:
            return false;
    }
}

bool CMainFrame::OnListCmdMsg(int id, CmdCode code, CCmdUI* ui) {
    if (id == ID_ADVANCED_SEARCH) {
        if (code == CmdCode::kUpdate) {
            // Enabled whenever there is a panel, results or not.
            ui->Enable(m_pLeftForm != nullptr);
        } else if (code == CmdCode::kCommand) {
            ShowAdvancedSearch();
        }
        return true;
    }
    // The three result commands share one state: enabled while the panel's last search has
    // results.
    if (id != ID_KWIC_WINDOW && id != ID_EXPORT_RESULTS && id != ID_DISTRIBUTION_WINDOW) return false;
    if (code == CmdCode::kUpdate) {
        ui->Enable(HasResults());
    } else if (code == CmdCode::kCommand) {
        if (id == ID_KWIC_WINDOW) {
            ShowKwicWindow();
        } else if (id == ID_DISTRIBUTION_WINDOW) {
            ShowDistributionWindow();
        } else {
            ExportResults();
        }
    }
    return true;
}

bool CMainFrame::OnWindowCmdMsg(int id, CmdCode code) {
    switch (id) {
        case ID_NEXT_PANE:
        case ID_PREV_PANE:
            // These have no update handler. Answering false for kUpdate makes UpdateCommand fall
            // back to kQuery, where they answer true, so they are always enabled.
            if (code == CmdCode::kCommand) m_wndSplitter.ActivateNext(id == ID_PREV_PANE);
            return code != CmdCode::kUpdate;
        case ID_HELP_OPEN:
            if (code == CmdCode::kCommand) OpenWithDefaultHandler(FileBesideExecutable(kHelpFile));
            return code != CmdCode::kUpdate;
        default:
            return false;
    }
}

bool CMainFrame::OnReportCmdMsg(int id, CmdCode code, CCmdUI* ui) {
    if (id != ID_IMPORT_REPORT) return false;
    if (code == CmdCode::kUpdate) {
        // Enabled only with a panel whose data CImportReport reports a report for.
        ui->Enable(m_pLeftForm && CImportReport::Available(*m_pLeftForm->Logic().Data()));
    } else if (code == CmdCode::kCommand) {
        ShowImportReport();
    }
    return true;
}

void CMainFrame::ShowImportReport() {
    if (!m_pLeftForm) return;
    CImportReport report;
    // A failed read warns and opens no window.
    if (!report.Read(*m_pLeftForm->Logic().Data())) {
        ShowWarning(this, QStringLiteral("取り込みの報告を読めませんでした。"));
        return;
    }
    // Made once and reused; if the window has been deleted, the QPointer is null and a new one is
    // made.
    if (!m_importReportWindow) m_importReportWindow = new CImportReportWindow(this);
    m_importReportWindow->Show(report);
    m_importReportWindow->show();
    m_importReportWindow->raise();
    m_importReportWindow->activateWindow();
}

bool CMainFrame::HasResults() const {
    return m_pLeftForm && !m_pLeftForm->Logic().Search().Results().empty();
}

void CMainFrame::ShowKwicWindow() {
    if (!m_pLeftForm) return;
    // The openHit connection is made only with the window, so it is never duplicated.
    if (!m_kwicWindow) {
        m_kwicWindow = new CKwicWindow(this);
        connect(m_kwicWindow, &CKwicWindow::openHit, this, [this](std::uint32_t record, int anchor) {
            // When the panel opens the hit, the frame comes forward with the page view active; a
            // failed open leaves focus where it was.
            if (!m_pLeftForm || !m_pLeftForm->OpenResultHit(record, anchor)) return;
            activateWindow();
            SetActiveView(m_pBookView);
        });
    }
    // Each call reloads the hits, so showing again after a search refreshes the list.
    m_kwicWindow->SetSearch(m_pLeftForm->Logic().HitsOfSearch());
    m_kwicWindow->show();
    m_kwicWindow->raise();
    m_kwicWindow->activateWindow();
}

void CMainFrame::ShowDistributionWindow() {
    if (!m_pLeftForm) return;
    if (!m_distributionWindow) {
        m_distributionWindow = new CDistributionWindow(this);
        // A chosen facet narrows the panel's results, and the resultsNarrowed connection passes
        // that on to a shown hits-in-context window.
        connect(m_distributionWindow, &CDistributionWindow::facetChosen, this,
                [this](const QString& name, std::uint32_t first, std::uint32_t count) {
                    if (m_pLeftForm) m_pLeftForm->ApplyFacet(name, first, count);
                });
    }
    m_distributionWindow->SetSearch(m_pLeftForm->Logic().HitsOfWholeSearch(), m_pLeftForm->Logic().Catalog());
    m_distributionWindow->show();
    m_distributionWindow->raise();
    m_distributionWindow->activateWindow();
}

void CMainFrame::ShowAdvancedSearch() {
    if (!m_pLeftForm) return;
    // While the dialog is open it searches through the panel; the callback returns the panel's
    // problem text, and empty text when the panel is gone.
    CAdvancedSearchDialog dialog(this, m_pLeftForm->CurrentQuery(), m_pLeftForm->ScopeText(),
                                 [this](const AdvancedQuery& query) {
                                     return m_pLeftForm ? m_pLeftForm->RunAdvancedSearch(query) : QString();
                                 });
    dialog.exec();
}

CCharLookup& CMainFrame::CharLookup() {
    // The dictionary file beside the executable is opened on first use and kept for the frame's
    // life.
    if (!m_charLookup) {
        m_charLookup = std::make_unique<CCharLookup>(
            FileBesideExecutable(FromUtf8(CCharDictionary::kFileName)).toStdString());
    }
    return *m_charLookup;
}

void CMainFrame::ShowCharInfo() {
    if (!m_pBookView) return;
    const QPointer<CMainFrame> self(this);
    // The character comes back asynchronously, looked up at the view's menu point.
    m_pBookView->CharacterAt(m_pBookView->MenuPoint(), [self](const QString& character) {
        if (!self) return;
        // An empty answer means nothing was selected or pointed at, so the user gets a hint
        // instead of a window.
        if (character.isEmpty()) {
            ShowWarning(self, QStringLiteral("頁の文字を選ぶか、文字の上で右クリックしてから選んでください。"));
            return;
        }
        self->ShowCharInfoFor(character, false);
    });
}

void CMainFrame::ShowCharInfoFor(const QString& character, bool follow) {
    const std::u16string text = ToUtf16(character);
    // Only the first distinct character is used.
    const std::vector<char32_t> chars = DistinctChars(text);
    if (chars.empty() || !m_pLeftForm) return;
    // A following update is dropped when the window is missing, hidden, or already shows that
    // character, so a selection moving within one character does no repeat lookup.
    if (follow && (!m_charInfoWindow || !m_charInfoWindow->isVisible() || m_charInfoWindow->Shown() == chars[0])) {
        return;
    }
    if (!m_charInfoWindow) {
        m_charInfoWindow = new CCharInfoWindow(this);
        connect(m_charInfoWindow, &CCharInfoWindow::searchRequested, this,
                [this](const QString& keyword, bool variants) {
                    if (!m_pLeftForm) return;
                    AdvancedQuery query;
                    query.keyword = keyword;
                    query.variants = variants;
                    const QString problem = m_pLeftForm->RunAdvancedSearch(query);
                    if (!problem.isEmpty()) ShowWarning(m_charInfoWindow, problem);
                });
    }
    m_charInfoWindow->Show(CharLookup().Look(chars[0], m_pLeftForm->Logic().Data()));
    // Following only refreshes the content; it neither moves, raises nor focuses the window, so
    // focus stays in the page.
    if (follow) return;
    if (!m_charInfoWindow->isVisible()) {
        // First shown at the frame's right edge, over the page rather than the panel.
        const QRect frame = frameGeometry();
        // A frame with its right edge at x = 1200 and its top at y = 100 puts a 300-wide window at
        // (860, 220).
        m_charInfoWindow->move(frame.right() - m_charInfoWindow->width() - 40, frame.top() + 120);
    }
    m_charInfoWindow->show();
    m_charInfoWindow->raise();
    m_charInfoWindow->activateWindow();
}

void CMainFrame::ExportResults() {
    // HasResults also ensures m_pLeftForm is non-null for the lines below.
    if (!HasResults()) return;
    const CSearchCommand& search = m_pLeftForm->Logic().Search();
    // The suggested file name is built from the search keyword, with a fixed stem when the keyword
    // gives none.
    const auto choice = AskExportFile(this, QStringLiteral("検索結果の書き出し"),
                                      QStringLiteral("resultsExportDialog"),
                                      FileNameStem(FromUtf16(search.Keyword()), QStringLiteral("検索結果")));
    // Cancelling the dialog writes nothing.
    if (!choice) return;
    const CPanelLogic& logic = m_pLeftForm->Logic();
    if (!WriteExportFile(choice->path, vyn::ExportResults(search.Results(), search.Total(), choice->format,
                                                          logic.Data()->MemberBases(), ListedFolios(logic.Index())))) {
        ShowWarning(this, QStringLiteral("ファイルに書き出せませんでした。"));
    }
}

bool CMainFrame::CopyPanelFieldSelection() {
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // Only a QLineEdit with focus inside the panel and a selection qualifies; anything else leaves
    // copying to the page view.
    if (!field || !IsInside(m_pLeftForm, field) || !field->hasSelectedText()) return false;
    field->copy();
    return true;
}

void CMainFrame::UpdateActions(const QList<QAction*>& actions) {
    for (QAction* action : actions) {
        bool ok = false;
        // Recovers the id from the object name: 'command_57' gives 57. Separators and other
        // actions without such a name fail the parse and are skipped.
        const int id = action->objectName().section(u'_', 1).toInt(&ok);
        if (!ok) continue;
        const CCmdUI state = UpdateCommand(id);
        action->setEnabled(state.m_bEnabled);
        // Checkable follows the check, so an unchecked item shows no check mark at all.
        action->setCheckable(state.m_bChecked);
        action->setChecked(state.m_bChecked);
    }
}

// Every event of the application's widgets passes here before delivery. Clicks make
// their pane the active view; the page view sees its own events first and may keep
// them; a key of accelerator table 128 runs its command and is then delivered to the
// focused widget all the same: keys are never reported as consumed here.
bool CMainFrame::PreTranslateMessage(QObject* receiver, QEvent* event) {
    // After teardown, and for receivers that are not widgets, nothing is intercepted.
    if (m_destroyed || !receiver->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(receiver);
    // Events of other top-level windows matter only as key presses in a popup over the frame.
    if (widget->window() != this) {
        return event->type() == QEvent::KeyPress && RunPopupKey(widget, static_cast<QKeyEvent*>(event));
    }
    const bool inView = IsInside(m_pBookView, widget);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (inView) {
                SetActiveView(m_pBookView);
                // The page view may consume its own clicks.
                return m_pBookView->PreTranslateMessage(receiver, event);
            }
            if (IsInside(m_pLeftForm, widget)) SetActiveView(m_pLeftForm);
            return false;
        case QEvent::ContextMenu:
        case QEvent::MouseMove:
            return inView && m_pBookView->PreTranslateMessage(receiver, event);
        case QEvent::KeyRelease:
            m_handledKey = nullptr;  // the next press may reuse the address
            return false;
        case QEvent::KeyPress: {
            // A key goes first to the focus widget, then up its parents: act once.
            const QWidget* focus = QApplication::focusWidget();
            // A press already acted on is skipped. Without a focus widget only the top-level
            // window acts, so the press runs its command once as it travels up.
            if (event == m_handledKey || (focus ? widget != focus : !widget->isWindow())) return false;
            if (inView && m_pBookView->PreTranslateMessage(receiver, event)) return true;
            const auto* key = static_cast<QKeyEvent*>(event);
            // FindAccelerator gives 0 for a key that is not in the table.
            if (const int id = FindAccelerator(key->key(), key->modifiers())) {
                OnCommand(id);
                m_handledKey = event;
                // Cleared once control is back in the event loop, in case no release arrives to
                // clear it.
                QTimer::singleShot(0, this, [this] { m_handledKey = nullptr; });
            }
            return false;
        }
        default:
            return false;
    }
}

// A list popup of the frame's (the keyword entry's history) takes the keys while the
// focus stays in the frame: the frame's keys act as they do without it. Menus keep
// their own keys.
bool CMainFrame::RunPopupKey(QWidget* widget, QKeyEvent* key) {
    QWidget* popup = widget->window();
    const QWidget* focus = QApplication::focusWidget();
    // Only a popup that is not a menu and is the active popup qualifies, and only while the focus
    // widget is still in this frame.
    if (popup->windowType() != Qt::Popup || qobject_cast<QMenu*>(popup) || !focus || focus->window() != this ||
        QApplication::activePopupWidget() != popup) {
        return false;
    }
    const int id = FindAccelerator(key->key(), key->modifiers());
    if (id == 0) return false;
    // The popup closes before the command runs, and the key is consumed so the popup does not also
    // act on it.
    popup->hide();
    OnCommand(id);
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The close is always accepted, with no confirmation.
    event->accept();
    DestroyWindow();
    PostNcDestroy();
}

// The window goes before the object: the panel (which removes its page files and
// closes the index) and the page view first, then the toolbar and the frame.
void CMainFrame::DestroyWindow() {
    // Runs once: closeEvent and the destructor both call it.
    if (m_destroyed) return;
    m_destroyed = true;
    m_idleUpdate.stop();
    // The filter goes first so no further event reaches a frame that is being torn down.
    if (m_keyFilter) qApp->removeEventFilter(m_keyFilter.get());
    // Deleting through data() does nothing when the QPointer is already null.
    delete m_kwicWindow.data();
    delete m_distributionWindow.data();
    delete m_importReportWindow.data();
    hide();
    // The pointers are cleared before the panes are destroyed, so route and filter code that
    // checks them finds none.
    m_pLeftForm = nullptr;
    m_pBookView = nullptr;
    m_wndToolBar.m_pLeftForm = nullptr;
    m_wndSplitter.DestroyPanes();
    m_wndToolBar.hide();
}

void CMainFrame::PostNcDestroy() {
    // Starts the companion program beside the executable, then deletes the frame once control
    // returns to the event loop rather than inside its own close event.
    StartCompanion(FileBesideExecutable(QString::fromUtf8(kCompanionProgram)));
    deleteLater();
}

}  // namespace vyn

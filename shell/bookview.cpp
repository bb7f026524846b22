/*
 * Shows the reader's pages in a web engine view that may only go to local files and about:
 * addresses, keeps the zoom and the vertical-writing choice in the profile's "Page" section, and
 * serves copying, printing, PDF export, the right-click menu and character lookup. Copying,
 * select-all, vertical layout and character lookup run scripts in the page's application world.
 * The scripts that report back answer in callbacks, and most of those hold a QPointer because the
 * view may be gone by then. Commands come in through OnCmdMsg or the right-click menu and end in
 * OnViewCommand, which maps them to ExecWB's print and page-setup verbs or to the copy and select
 * routines. Every print path falls back to saving a PDF when HasPrinter finds no printer. Mouse
 * and key events pass through PreTranslateMessage before the page sees them.
 */
#include "shell/bookview.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QFileDialog>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "gui/copylimit.h"
#include "shell/exportdialog.h"
#include "gui/messagebox.h"
#include "gui/profile.h"
#include "gui/qtstrings.h"
#include "gui/resource.h"
#include "gui/resources.h"
#include "gui/savefolder.h"
#include "gui/zoom.h"

namespace vyn {

namespace {

// The page's selection as [text, HTML], or null without one.
constexpr const char* kSelectionScript =
    "(function(){var s=window.getSelection();if(!s||s.rangeCount==0)return null;"
    "var d=document.createElement('div');"
    "for(var i=0;i<s.rangeCount;i++)d.appendChild(s.getRangeAt(i).cloneContents());"
    "return [s.toString(),d.innerHTML];})()";

// Profile entries for the zoom percent and the vertical flag. The constructor reads them, StepZoom
// writes the zoom and SetVertical writes the flag.
const QString kZoomSection = QStringLiteral("Page");
const QString kZoomEntry = QStringLiteral("Zoom");
const QString kVerticalEntry = QStringLiteral("Vertical");

// 縦書き: the page's blocks stack right to left, the text cell's lines become columns
// as high as the window (or the printed page), and the page label's digits stand
// upright. The anchor of the URL's fragment is brought into view again, since the
// layout changed under it.
constexpr const char* kVerticalStyle =
    "html{writing-mode:vertical-rl;}"
    "table,tbody,tr,td{display:block!important;width:auto!important;height:auto!important;}"
    "td>div{width:auto!important;height:calc(100vh - 5em)!important;}"
    "td>div[style*=\"font-size:small\"]{height:auto!important;text-orientation:upright;}"
    "@media print{td>div{height:auto!important;}}";
// ApplyVertical uses this name to find and remove the injected script before inserting it again,
// so at most one copy is registered.
constexpr const char* kVerticalScriptName = "vyn-vertical";

// Builds a self-calling script. With on false it removes the style element. With on true it adds
// the style only when no element with that id exists, so running it twice adds it once, and then
// centres the fragment's named anchor. The style is spliced between single quotes without
// escaping, so kVerticalStyle must contain no single quote or backslash.
QString VerticalScript(bool on) {
    return QStringLiteral(
               "(function(on){var s=document.getElementById('vyn-vertical');"
               "if(!on){if(s)s.remove();return;}"
               "if(!s){s=document.createElement('style');s.id='vyn-vertical';s.textContent=%1;"
               "(document.head||document.documentElement).appendChild(s);}"
               "var h=decodeURIComponent(location.hash.slice(1));"
               "var a=h?document.getElementsByName(h)[0]:null;"
               "if(a)a.scrollIntoView({block:'center',inline:'center'});})(%2)")
        .arg(QStringLiteral("'") + QString::fromLatin1(kVerticalStyle) + QStringLiteral("'"),
             on ? QStringLiteral("true") : QStringLiteral("false"));
}

// The character pointed at: with sel, the first of a selection; then the one whose
// box holds (x, y) in the page's coordinates, when x >= 0; then, with sel, the one
// after the caret. "" when none.
QString CharacterScript(bool sel, double x, double y) {
    // The caret offset from caretRangeFromPoint can sit beside the character hit, so the script
    // tests offsets o, o-1, o-2 and o+1 against the point's box. A code point above 0xFFFF spans
    // two units, so the range ends at i+2. A hit on whitespace gives "". With sel false and x = -1
    // the script always gives "".
    return QStringLiteral(
               "(function(sel,x,y){"
               "function first(t){var m=/[^\\s]/u.exec(t);if(!m)return '';"
               "var c=t.codePointAt(m.index);return String.fromCodePoint(c);}"
               "var s=window.getSelection();"
               "if(sel&&s&&s.rangeCount&&!s.isCollapsed){var f=first(s.toString());if(f)return f;}"
               "if(x>=0&&document.caretRangeFromPoint){var r=document.caretRangeFromPoint(x,y);"
               "if(r&&r.startContainer.nodeType==3){var n=r.startContainer,t=n.data,o=r.startOffset;"
               "for(var i of [o,o-1,o-2,o+1]){if(i<0||i>=t.length)continue;"
               "var c=t.codePointAt(i),e=i+(c>0xffff?2:1),q=document.createRange();"
               "q.setStart(n,i);q.setEnd(n,e);var b=q.getBoundingClientRect();"
               "if(x>=b.left&&x<=b.right&&y>=b.top&&y<=b.bottom)return /\\s/u.test(t[i])?'':"
               "String.fromCodePoint(c);}}return '';}"
               "if(sel&&s&&s.rangeCount){var k=s.getRangeAt(0);"
               "if(k.startContainer.nodeType==3)return first(k.startContainer.data.slice(k.startOffset));}"
               "return '';})(%1,%2,%3)")
        .arg(sel ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(x)
        .arg(y);
}

// Accepts file URLs and about: URLs such as the blank page; any other scheme counts as remote.
bool IsLocalScheme(const QUrl& url) {
    return url.isLocalFile() || url.scheme() == QLatin1String("about");
}

}  // namespace

CBookPage::CBookPage(QObject* parent) : QWebEnginePage(parent) {}

bool CBookPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    (void)type;
    (void)isMainFrame;
    // Every navigation to a remote scheme is refused, link clicks included, whatever the
    // navigation type or frame.
    return IsLocalScheme(url);
}

// A missing or non-numeric zoom entry reads as 0, and ValidZoom is left to bring it into range.
CBookView::CBookView(QWidget* parent)
    : QWebEngineView(parent),
      m_printer(QPrinter::HighResolution),
      m_zoomPercent(ValidZoom(CProfile::GetProfileString(kZoomSection, kZoomEntry).toInt())) {
    setObjectName(QStringLiteral("CBookView"));
    setAccessibleName(QStringLiteral("頁"));
    // The page must be replaced before ApplyVertical runs, because ApplyVertical registers its
    // script on page()->scripts(). A script added to the default page would be lost with it.
    setPage(new CBookPage(this));
    m_vertical = CProfile::GetProfileString(kZoomSection, kVerticalEntry).toInt() != 0;
    if (m_vertical) ApplyVertical();
    // The default faces only: the page bytes name none for the text.
    for (auto family : {QWebEngineSettings::StandardFont, QWebEngineSettings::SerifFont}) {
        settings()->setFontFamily(family, QString::fromLatin1(kPageFontFamily));
    }
    // ApplyZoom is applied here for the first document and again after each load through the
    // connection below.
    ApplyZoom();
    // The engine may forget the zoom when a new document comes.
    connect(this, &QWebEngineView::loadFinished, this, [this] { ApplyZoom(); });
    // printToPdf in SaveAsPdf finishes asynchronously, so success and failure are reported here
    // and not at the call.
    connect(page(), &QWebEnginePage::pdfPrintingFinished, this, [this](const QString& path, bool written) {
        // The engine writes the file owner-only; a saved file gets the user's usual mode.
        if (written) GiveUsualMode(path);
        if (!written) ShowWarning(window(), QStringLiteral("PDFに書き出せませんでした。"));
        emit pdfSaved(written);
    });
}

CBookView::~CBookView() = default;

// The view starts on the blank page. PreTranslateMessage compares the location against that same
// address to turn the menus off.
void CBookView::OnInitialUpdate() { Navigate2(QString::fromLatin1(kBlank)); }

// A target such as "/tmp/p/windows.html#a12" loads the path "/tmp/p/windows.html" with the
// fragment "a12". In "/tmp/a#b/c.html" the text after the last '#' holds '/', so the whole string
// is taken as the path.
void CBookView::Navigate2(const QString& target) {
    QUrl url;
    if (target.startsWith(QLatin1String("about:")) || target.startsWith(QLatin1String("file:"))) {
        url = QUrl(target);
    } else {
        QString path = target;
        QString fragment;
        const qsizetype hash = target.lastIndexOf(u'#');
        const bool hasFragment = hash >= 0 && !target.mid(hash + 1).contains(u'/');
        if (hasFragment) {
            path = target.left(hash);
            fragment = target.mid(hash + 1);
        }
        // The fragment is set apart from the path, so the part before it is never read as a
        // fragment and a '#' inside the path stays part of the file name.
        url = QUrl::fromLocalFile(path);
        if (hasFragment) url.setFragment(fragment);
    }
    load(url);
}

// An empty URL is reported as the blank address, so callers can compare against kBlank alone.
QString CBookView::GetLocationURL() const {
    const QUrl location = url();
    return location.isEmpty() ? QString::fromLatin1(kBlank) : location.toString();
}

// Only print, preview, page setup, copy and select-all are acted on; any other verb is ignored.
// The option only matters for printing, where DONTPROMPTUSER skips the dialog.
void CBookView::ExecWB(int cmd, int option) {
    switch (cmd) {
        case OLECMDID_PRINT:
            if (option == OLECMDEXECOPT_DONTPROMPTUSER) {
                PrintNow();
            } else {
                PrintWithDialog();
            }
            break;
        case OLECMDID_PRINTPREVIEW:
            PrintPreview();
            break;
        case OLECMDID_PAGESETUP:
            PageSetup();
            break;
        case OLECMDID_COPY:
            triggerPageAction(QWebEnginePage::Copy);
            break;
        case OLECMDID_SELECTALL:
            // The browser's own select-all acts on the focused frame only, and a page
            // that never had the focus has none.
            page()->runJavaScript(QStringLiteral(
                                      "(function(){var r=document.body||document.documentElement;"
                                      "if(r)window.getSelection().selectAllChildren(r);})()"),
                                  QWebEngineScript::ApplicationWorld);
            break;
        default:
            break;
    }
}

void CBookView::CopyLimited() { CopySelection(std::nullopt); }

void CBookView::CopyWithCitation(const QString& citation) { CopySelection(citation); }

void CBookView::CopySelection(std::optional<QString> citation) {
    // The browser's own copy acts on the focused frame only, which a page the user
    // never clicked into does not have; the selection is taken from the page instead,
    // as text and as HTML, the formats the browser would have put there. The page is
    // asked even when the view reports no selection: that report is not renewed when
    // a new page's selection has the same text as the last one.
    const QPointer<CBookView> self(this);
    page()->runJavaScript(QString::fromLatin1(kSelectionScript), QWebEngineScript::ApplicationWorld,
                          [self, citation](const QVariant& result) {
                              // When the view was destroyed while the script ran, nothing is
                              // copied and no signal is sent.
                              if (!self) return;
                              const QStringList parts = result.toStringList();
                              // An answer whose text is empty counts as no selection, and the
                              // clipboard is left as it was.
                              const bool selected = parts.size() == 2 && !parts[0].isEmpty();
                              if (selected) {
                                  auto* data = new QMimeData;
                                  data->setText(parts[0]);
                                  data->setHtml(parts[1]);
                                  QGuiApplication::clipboard()->setMimeData(data);
                              }
                              self->FinishLimitedCopy(selected, citation);
                          });
}

// The text is read back from the clipboard rather than taken from the script's answer, so both
// branches work on whatever the clipboard holds at this point.
void CBookView::FinishLimitedCopy(bool selected, const std::optional<QString>& citation) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const std::u16string text = ToUtf16(clipboard->text());
    if (citation) {
        // Plain text only: a rich copy would paste without the citation. Without a
        // selection, the citation alone.
        const std::u16string copied = selected ? text : std::u16string();
        clipboard->setText(FromUtf16(WithCitation(copied, ToUtf16(*citation))));
        // The flag tells whether the selection was over the byte limit. In this branch the text is
        // put on the clipboard whole.
        emit limitedCopyFinished(CodePageByteCount(copied) > kCopyLimitBytes);
        return;
    }
    bool shortened = false;
    if (!text.empty() && CodePageByteCount(text) > kCopyLimitBytes) {
        // keep counts UTF-16 units of text. Replacing the clipboard with plain text also drops the
        // HTML that CopySelection put there.
        const std::size_t keep = LimitedPrefixLength(text, kCopyLimitBytes);
        clipboard->setText(FromUtf16(std::u16string_view(text).substr(0, keep)));
        shortened = true;
    }
    emit limitedCopyFinished(shortened);
}

void CBookView::SelectAll() { ExecWB(OLECMDID_SELECTALL, OLECMDEXECOPT_PROMPTUSER); }

// NextZoom returns the same percent at either end of its steps, which is how the end is detected.
bool CBookView::CanStepZoom(int direction) const {
    return NextZoom(m_zoomPercent, direction) != m_zoomPercent;
}

// The profile is written only when the zoom really moved.
bool CBookView::StepZoom(int direction) {
    if (!CanStepZoom(direction)) return false;
    m_zoomPercent = NextZoom(m_zoomPercent, direction);
    ApplyZoom();
    CProfile::WriteProfileString(kZoomSection, kZoomEntry, QString::number(m_zoomPercent));
    return true;
}

// The comparison skips setting an equal factor, since this runs after every load.
void CBookView::ApplyZoom() {
    const qreal factor = m_zoomPercent / 100.0;
    if (!qFuzzyCompare(zoomFactor(), factor)) setZoomFactor(factor);
}

// Choosing the current state again changes nothing and leaves the profile untouched.
void CBookView::SetVertical(bool on) {
    if (on == m_vertical) return;
    m_vertical = on;
    CProfile::WriteProfileString(kZoomSection, kVerticalEntry, on ? QStringLiteral("1") : QStringLiteral("0"));
    ApplyVertical();
}

void CBookView::ApplyVertical() {
    // Pages opened later get the style as soon as their document is read; the page
    // shown gets it (or loses it) at once.
    QWebEngineScriptCollection& scripts = page()->scripts();
    // The old registration is removed first, so switching on repeatedly never stacks copies of the
    // script.
    for (const QWebEngineScript& script : scripts.find(QString::fromLatin1(kVerticalScriptName))) {
        scripts.remove(script);
    }
    if (m_vertical) {
        QWebEngineScript script;
        script.setName(QString::fromLatin1(kVerticalScriptName));
        script.setInjectionPoint(QWebEngineScript::DocumentReady);
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        // Only the top document gets the style; subframes keep their own layout.
        script.setRunsOnSubFrames(false);
        script.setSourceCode(VerticalScript(true));
        scripts.insert(script);
    }
    // The page already shown gets the style or loses it at once. The registered script only acts
    // on documents loaded later.
    page()->runJavaScript(VerticalScript(m_vertical), QWebEngineScript::ApplicationWorld);
}

// Converts view pixels to page coordinates, as caretRangeFromPoint expects. At 150% zoom, view
// point (300, 150) becomes (200, 100). A factor of zero or less is treated as 1.
QPointF CBookView::PagePoint(const QPoint& viewPos) const {
    const qreal zoom = zoomFactor() > 0 ? zoomFactor() : 1.0;
    return QPointF(viewPos) / zoom;
}

void CBookView::CharacterAt(std::optional<QPoint> viewPos, std::function<void(const QString&)> done) {
    // Without a point, (-1, -1) makes the script skip the hit test and use the selection or the
    // caret only.
    const QPointF at = viewPos ? PagePoint(*viewPos) : QPointF(-1, -1);
    page()->runJavaScript(CharacterScript(true, at.x(), at.y()), QWebEngineScript::ApplicationWorld,
                          [done = std::move(done)](const QVariant& result) { done(result.toString()); });
}

// Keeps at most one question to the page in flight. m_hoverPoint always holds the latest position,
// and the answer sends a new question when the pointer moved meanwhile. Asked at (10, 10), global
// (110, 210), with the pointer now at (14, 10), the next question uses global (114, 210).
void CBookView::HoverAt(const QPoint& viewPos, const QPoint& globalPos) {
    m_hoverPoint = viewPos;
    if (m_hoverAsked) return;
    m_hoverAsked = true;
    const QPointF at = PagePoint(viewPos);
    const QPointer<CBookView> self(this);
    page()->runJavaScript(CharacterScript(false, at.x(), at.y()),
                          QWebEngineScript::ApplicationWorld, [self, viewPos, globalPos](const QVariant& result) {
                              if (!self) return;
                              self->m_hoverAsked = false;
                              emit self->characterHovered(result.toString(), globalPos);
                              // The pointer moved on while the page answered.
                              if (self->m_hoverPoint != viewPos) {
                                  self->HoverAt(self->m_hoverPoint,
                                                globalPos + (self->m_hoverPoint - viewPos));
                              }
                          });
}

// Returns whether any printer exists. As a side effect it fills in the default printer's name when
// none is set, or switches the printer to PDF output when there is no printer.
bool CBookView::HasPrinter() {
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        if (m_printer.printerName().isEmpty()) {
            m_printer.setPrinterName(QPrinterInfo::defaultPrinterName());
        }
        return true;
    }
    // Page setup and preview work on a PDF printer when there is no other.
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    return false;
}

QString CBookView::PdfFileName() const {
    // The page's title names its book, volume and page: "御定全唐詩 卷一 第1頁".
    return FitFileName(FileNameStem(title(), QStringLiteral("頁")), QStringLiteral(".pdf"));
}

// The folder is remembered before the file is written. The page layout comes from m_printer, so
// page-setup choices apply to the PDF. The outcome arrives through the pdfPrintingFinished handler
// set up in the constructor.
void CBookView::SaveAsPdf() {
    QFileDialog dialog(window(), QStringLiteral("プリンターがありません。PDFとして保存"));
    dialog.setObjectName(QStringLiteral("pdfSaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setDirectory(SaveFolder());
    dialog.selectFile(PdfFileName());
    // A cancelled dialog or no chosen file writes nothing and leaves the save folder as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    RememberSaveFolder(dialog.selectedFiles().front());
    page()->printToPdf(dialog.selectedFiles().front(), m_printer.pageLayout());
}

// Prints at once with the printer's current settings and shows no dialog.
void CBookView::PrintNow() {
    if (HasPrinter()) {
        print(&m_printer);
    } else {
        SaveAsPdf();
    }
}

void CBookView::PrintWithDialog() {
    if (!HasPrinter()) {
        SaveAsPdf();
        return;
    }
    QPrintDialog dialog(&m_printer, this);
    dialog.setObjectName(QStringLiteral("printDialog"));
    if (dialog.exec() == QDialog::Accepted) print(&m_printer);
}

void CBookView::PageSetup() {
    // Called only for its side effect, so the dialog always has a printer or PDF output to
    // configure; the result is ignored.
    HasPrinter();
    QPageSetupDialog dialog(&m_printer, this);
    dialog.setObjectName(QStringLiteral("pageSetupDialog"));
    dialog.exec();
}

// Runs modally. Each time the preview asks for pages, the page is printed into the preview's
// printer.
void CBookView::PrintPreview() {
    QPrintPreviewDialog dialog(&m_printer, this);
    dialog.setObjectName(QStringLiteral("printPreviewDialog"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        // The preview wants its pages painted before this returns.
        QEventLoop loop;
        // print() returns before the pages are painted, so a local loop waits for printFinished.
        // The connection has the loop as its context and ends with it.
        connect(this, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
        print(printer);
        loop.exec();
    });
    dialog.exec();
}

// Three outcomes: the ID_RC_ and print commands go to OnViewCommand, the edit commands map to
// browser actions, and any other id returns false so the route goes on.
bool CBookView::OnCmdMsg(int id, CmdCode code, CCmdUI* ui) {
    QWebEnginePage::WebAction browserAction = QWebEnginePage::NoWebAction;
    switch (id) {
        case ID_RC_COPY:
        case ID_RC_SELECTALL:
        case ID_PRINT_NOW:
        case ID_PRINT_SETUP:
        case ID_FILE_PRINT:
            // Enabling of these is decided further along the route.
            if (code == CmdCode::kUpdate) return false;
            if (code == CmdCode::kCommand) OnViewCommand(id);
            return true;
        case ID_EDIT_COPY:
            browserAction = QWebEnginePage::Copy;
            break;
        case ID_EDIT_CUT:
            browserAction = QWebEnginePage::Cut;
            break;
        case ID_EDIT_PASTE:
            browserAction = QWebEnginePage::Paste;
            break;
        default:
            return false;
    }
    switch (code) {
        case CmdCode::kUpdate:
            // Copy follows the page's selection. Cut and paste follow the state of the browser's
            // own actions.
            ui->Enable(browserAction == QWebEnginePage::Copy
                           ? page()->hasSelection()
                           : page()->action(browserAction)->isEnabled());
            break;
        case CmdCode::kCommand:
            triggerPageAction(browserAction);
            break;
        // A query only claims the command; nothing is done.
        case CmdCode::kQuery:
            break;
    }
    return true;
}

void CBookView::OnViewCommand(int id) {
    switch (id) {
        case ID_RC_COPY:
            CopyLimited();
            break;
        case ID_RC_SELECTALL:
            SelectAll();
            break;
        case ID_PRINT_NOW:
            ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DONTPROMPTUSER);
            break;
        case ID_PRINT_SETUP:
            ExecWB(OLECMDID_PAGESETUP, OLECMDEXECOPT_DONTPROMPTUSER);
            break;
        case ID_FILE_PRINT:
            ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT);
            break;
        default:
            break;
    }
}

// Returning true swallows the event before the page sees it. Right presses and double clicks are
// always swallowed, and the menu appears only when a page other than the blank one is shown.
bool CBookView::PreTranslateMessage(QObject* receiver, QEvent* event) {
    (void)receiver;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::RightButton) return false;
            if (GetLocationURL() != QLatin1String(kBlank)) {
                ShowContextMenu(mouse->globalPosition().toPoint());
            }
            return true;
        }
        case QEvent::ContextMenu: {
            // A right press was handled above; the menu key opens the menu here.
            const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            if (menuEvent->reason() == QContextMenuEvent::Keyboard &&
                GetLocationURL() != QLatin1String(kBlank)) {
                ShowContextMenu(mapToGlobal(rect().center()), false);
            }
            return true;
        }
        case QEvent::MouseMove: {
            // Shift held over a character shows what it is; the move still reaches
            // the page.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->modifiers() == Qt::ShiftModifier && mouse->buttons() == Qt::NoButton &&
                GetLocationURL() != QLatin1String(kBlank)) {
                const QPoint global = mouse->globalPosition().toPoint();
                HoverAt(mapFromGlobal(global), global);
            }
            return false;
        }
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The Ctrl key is refused outright. Auto-repeat while it is held is swallowed without
            // warning again, so one press gives one message.
            if (key->key() == Qt::Key_Control) {
                if (!key->isAutoRepeat()) {
                    ShowWarning(window(), QString::fromUtf8(kCtrlRefusedMessage));
                }
                return true;
            }
            // A Ctrl combination whose Ctrl press was already refused.
            return key->modifiers().testFlag(Qt::ControlModifier);
        }
        default:
            return false;
    }
}

// The menu frees itself when closed, and popup returns at once. With atPointer false, as from the
// menu key, character info has no point and falls back to the selection or the caret.
void CBookView::ShowContextMenu(const QPoint& globalPos, bool atPointer) {
    const PopupMenu popup = RightClickMenu();
    auto* menu = new QMenu(QString::fromUtf8(popup.caption), this);
    menu->setObjectName(QStringLiteral("rightClickMenu"));
    menu->setAccessibleName(QString::fromUtf8(popup.caption));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItem& item : popup.items) {
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setObjectName(QStringLiteral("rightClick_%1").arg(item.id));
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { OnViewCommand(id); });
    }
    // Added after the items of menu 130.
    menu->addSeparator();
    // The citation is taken once, when the menu opens, and captured by value. An empty one
    // disables the item.
    const QString citation = m_citationSource ? m_citationSource() : QString();
    QAction* cited = menu->addAction(QStringLiteral("出典付きでコピー"));
    cited->setObjectName(QStringLiteral("rightClick_%1").arg(ID_RC_COPY_CITED));
    cited->setEnabled(!citation.isEmpty());
    connect(cited, &QAction::triggered, this, [this, citation] { CopyWithCitation(citation); });
    QAction* readOn = menu->addAction(QStringLiteral("この頁から読み進める"));
    readOn->setObjectName(QStringLiteral("rightClick_%1").arg(ID_READ_ON));
    readOn->setShortcuts(KeysOf(ID_READ_ON));
    // The shortcut works only while the menu itself has focus.
    readOn->setShortcutContext(Qt::WidgetShortcut);
    readOn->setEnabled(m_commandEnabled && m_commandEnabled(ID_READ_ON));
    connect(readOn, &QAction::triggered, this, [this] {
        if (m_runCommand) m_runCommand(ID_READ_ON);
    });
    // 文字情報 of the character under the pointer (or the selection's first).
    QAction* charInfo = menu->addAction(QStringLiteral("文字情報"));
    charInfo->setObjectName(QStringLiteral("rightClick_%1").arg(ID_CHAR_INFO));
    charInfo->setEnabled(m_commandEnabled && m_commandEnabled(ID_CHAR_INFO));
    const std::optional<QPoint> point = atPointer ? std::optional(mapFromGlobal(globalPos)) : std::nullopt;
    connect(charInfo, &QAction::triggered, this, [this, point] {
        if (!m_runCommand) return;
        // m_menuPoint holds the pointer's place only while m_runCommand runs and is reset
        // afterwards, so it means something only to code that runs inside that call.
        m_menuPoint = point;
        m_runCommand(ID_CHAR_INFO);
        m_menuPoint.reset();
    });
    menu->popup(globalPos);
    emit contextMenuShown(menu);
}

// Accepting the event keeps the engine's default menu away. This view's menu comes from
// PreTranslateMessage.
void CBookView::contextMenuEvent(QContextMenuEvent* event) {
    // The browser's own menu is never shown.
    event->accept();
}

}  // namespace vyn

// The reading aids in the running reader: the character window (from the selection,
// the page menu and 表示 > 文字情報…, following the selection, searching a form or its
// group), the Shift tool tip, and pages set vertically (hits, profile, PDF).
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolTip>

#include "gui/resource.h"
#include "index/index.h"
#include "panel/charinfo.h"
#include "readerharness.h"
#include "shell/charinfowindow.h"
#include "textstore/storeformat.h"

using namespace vyn;
using namespace vyn::test;

namespace {

constexpr char32_t kWei = U'爲', kWei2 = U'為', kWei3 = U'为';

// 爲 stands twice on page 1 (once in its note), 為 on page 2, 为 nowhere.
Corpus AidsCorpus() {
    Corpus corpus;
    CorpusPage first{"1",
                     {Paragraph{{TextRun{TextRun::kMain, "爲人謀而不忠乎"},
                                 TextRun{TextRun::kNote, "注爲之"}}}}};
    CorpusPage second{"2", {Paragraph{{TextRun{TextRun::kMain, "為學日益"}}}}};
    CorpusPage third{"3", {Paragraph{{TextRun{TextRun::kMain, "山月"}}}}};
    CorpusVolume volume{"巻一", 1, {first, second, third}};
    corpus.categories.push_back({"經部", {{"論語", {volume}}}});
    corpus.variantGroups.push_back({kWei, kWei2, kWei3});
    return corpus;
}

// Unihan's lines for the two forms, as the character file holds them.
constexpr const char* kCharacterFile =
    "# test\n"
    "U+70BA\tkRSUnicode\t86.5\n"
    "U+70BA\tkTotalStrokes\t9\n"
    "U+70BA\tkDefinition\tdo, handle, govern, act; be\n"
    "U+70BA\tkJapaneseKun\tTSUKURU NASU TAME\n"
    "U+70BA\tkJapaneseOn\tI\n"
    "U+70BA\tkMandarin\twèi\n"
    "U+7232\tkRSUnicode\t87.8\n"
    "U+7232\tkTotalStrokes\t12\n"
    "U+7232\tkDefinition\tdo, handle, govern, act; be\n"
    "U+7232\tkJapaneseKun\tTSUKURU NASU TAME\n"
    "U+7232\tkJapaneseOn\tI\n"
    "U+7232\tkMandarin\twèi\n"
    "U+7232\tkTang\t*hyuɛ *hyuɛ̀\n";

QString Char(char32_t c) { return QString::fromUcs4(&c, 1); }

}  // namespace

class ReadingAidsTest : public QObject, private CReaderHarness {
    Q_OBJECT

private:
    CCharInfoWindow* Window() const { return m_frame->m_charInfoWindow; }

    // Runs action on r, the range of the n-th occurrence (0-based) of text on the page;
    // null when there is none.
    QVariant OnOccurrence(const QString& text, int n, const QString& action) {
        const QString script =
            QStringLiteral(
                "(function(){var "
                "w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT),k=%2;"
                "for(var t=w.nextNode();t;t=w.nextNode()){var i=-1;"
                "while((i=t.data.indexOf('%1',i+1))>=0){if(k--==0){var r=document.createRange();"
                "r.setStart(t,i);r.setEnd(t,i+%3);%4}}}return null;})()")
                .arg(text)
                .arg(n)
                .arg(text.size())
                .arg(action);
        return RunJs(m_view, script);
    }
    // Selects the n-th occurrence of text.
    bool SelectOnPage(const QString& text, int n = 0) {
        return OnOccurrence(
                   text, n,
                   QStringLiteral(
                       "var s=getSelection();s.removeAllRanges();s.addRange(r);return true;"))
            .toBool();
    }
    // The view point (device-independent pixels) of the middle of the n-th text (one
    // character).
    QPoint PointOf(const QString& text, int n = 0) {
        const QVariantList xy =
            OnOccurrence(
                text, n,
                QStringLiteral(
                    "var b=r.getBoundingClientRect();return [b.left+b.width/2,b.top+b.height/2];"))
                .toList();
        if (xy.size() != 2) return {-1, -1};
        const double zoom = m_view->zoomFactor();
        return QPoint(qRound(xy[0].toDouble() * zoom), qRound(xy[1].toDouble() * zoom));
    }
    // What the search of form alone counts, as `vyn-tool search --no-variants` does.
    QPair<quint32, quint64> SearchCount(char32_t form) {
        CIndex index;
        if (!index.Open(m_data.path().toStdString(), kIndexBaseName, IndexScope::kWhole)) return {};
        std::u16string query = ToUtf16(Char(form));
        index.SearchAllWords(query, true, false);
        quint64 hits = 0;
        for (std::uint32_t count : index.GetHitCounts()) hits += count;
        return {index.GetHitTotal(), hits};
    }
    // Starts the reader, selects 爲 on the first page and opens the window on it.
    bool ShowWeiOnTheFirstPage() {
        return StartReader() && OpenFirstPage() && SelectOnPage(Char(kWei)) &&
               RunCommand(ID_CHAR_INFO) &&
               QTest::qWaitFor([this] { return Window() && Window()->isVisible(); }, 10000);
    }
    bool OpenFirstPage() { return OpenInTree(QStringLiteral("經部\\論語\\巻一")); }
    bool StartReader() {
        if (!Start(m_data.path())) return false;
        m_frame->resize(1100, 700);
        return true;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_data.isValid());
        CDataBuilder builder;
        BuildStats stats;
        QVERIFY(builder.Build(AidsCorpus(), m_data.path().toStdString(), stats));
        QFile file(m_data.filePath(QString::fromLatin1(CCharDictionary::kFileName.data())));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kCharacterFile);
    }
    void cleanup() { Stop(); }

    void selectionShowsTheCharacterWithItsFormsCounted() {
        QVERIFY(ShowWeiOnTheFirstPage());
        QCOMPARE(Window()->Shown(), kWei);
        QCOMPARE(Window()->FieldText(QStringLiteral("音読み")), QStringLiteral("イ"));
        QCOMPARE(Window()->FieldText(QStringLiteral("訓読み")),
                 QStringLiteral("つくる・なす・ため"));
        QCOMPARE(Window()->FieldText(QStringLiteral("部首")).left(2), QStringLiteral("87"));
        QCOMPARE(Window()->FieldText(QStringLiteral("意味")),
                 QStringLiteral("do, handle, govern, act; be"));
        // The group's forms, the character first, counted as a search of each alone.
        const std::vector<QPushButton*>& forms = Window()->FormButtons();
        QCOMPARE(forms.size(), std::size_t{3});
        const char32_t order[] = {kWei, kWei2, kWei3};
        for (std::size_t i = 0; i < 3; ++i) {
            const auto [pages, hits] = SearchCount(order[i]);
            QCOMPARE(forms[i]->text(),
                     QStringLiteral("%1　%2頁・%3箇所").arg(Char(order[i])).arg(pages).arg(hits));
            QVERIFY(!forms[i]->accessibleName().isEmpty());
        }
        QCOMPARE(forms[0]->text(), QStringLiteral("爲　1頁・2箇所"));

        // A form searches itself alone; the group button searches with variants.
        QTest::mouseClick(forms[1], Qt::LeftButton);
        QTRY_COMPARE(m_panel->Logic().Search().Keyword(), std::u16string(u"為"));
        QCOMPARE(m_panel->CurrentQuery().variants, false);
        QCOMPARE(m_panel->Logic().Search().Total(), 1u);
        QTest::mouseClick(Window()->GroupButton(), Qt::LeftButton);
        QTRY_COMPARE(m_panel->Logic().Search().Keyword(), std::u16string(u"爲"));
        QCOMPARE(m_panel->CurrentQuery().variants, true);
        QCOMPARE(m_panel->Logic().Search().Total(), 3u);
        QVERIFY(m_messages->messages.isEmpty());
    }

    void windowFollowsTheSelectionAndTellsUnknownCharacters() {
        QVERIFY(ShowWeiOnTheFirstPage());
        // The user goes back to the page to select.
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
        m_view->setFocus();
        // 人 is not in the character file: code point and counts only.
        QVERIFY(SelectOnPage(QStringLiteral("人謀")));
        QTRY_COMPARE(Window()->Shown(), U'人');
        QCOMPARE(Window()->FieldText(QStringLiteral("音読み")), QStringLiteral("—"));
        QVERIFY(Window()->findChild<QLabel*>(QStringLiteral("charUnknown"))->isVisible());
        QCOMPARE(Window()->findChild<QLabel*>(QStringLiteral("charCodePoint"))->text(),
                 QStringLiteral("U+4EBA"));
        QCOMPARE(Window()->FormButtons().size(), std::size_t{1});
        QVERIFY(!Window()->GroupButton()->isEnabled());
        // Without a selection, the command asks for one.
        RunJs(m_view, QStringLiteral("getSelection().removeAllRanges()"));
        Window()->hide();
        QVERIFY(RunCommand(ID_CHAR_INFO));
        QTRY_COMPARE(m_messages->messages.size(), 1);
        QVERIFY(!Window()->isVisible());
    }

    void pageMenuAndShiftPointAtTheCharacterUnderThePointer() {
        QVERIFY(StartReader());
        QVERIFY(OpenFirstPage());
        RunJs(m_view, QStringLiteral("getSelection().removeAllRanges()"));
        const QPoint at = PointOf(Char(kWei), 1);  // the one in the note
        QVERIFY(at.x() >= 0);
        QSignalSpy shown(m_view, &CBookView::contextMenuShown);
        QTest::mouseClick(m_view->focusProxy(), Qt::RightButton, {}, at);
        QTRY_COMPARE(shown.size(), 1);
        auto* menu = shown.front().front().value<QMenu*>();
        QList<QAction*> actions = menu->actions();
        QAction* item = actions.back();
        QCOMPARE(item->text(), QStringLiteral("文字情報"));
        QCOMPARE(item->objectName(), QStringLiteral("rightClick_%1").arg(ID_CHAR_INFO));
        QVERIFY(item->isEnabled());
        item->trigger();
        menu->close();
        QTRY_VERIFY(Window() && Window()->isVisible());
        QCOMPARE(Window()->Shown(), kWei);

        // Shift over 為's neighbour 人 shows a short tool tip with its code point.
        const QPoint person = PointOf(QStringLiteral("人"));
        QMouseEvent move(QEvent::MouseMove, person, m_view->focusProxy()->mapToGlobal(person),
                         Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
        QApplication::sendEvent(m_view->focusProxy(), &move);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY(QToolTip::text().contains(QStringLiteral("U+4EBA")));
        const QPoint wei = PointOf(Char(kWei));
        QMouseEvent onWei(QEvent::MouseMove, wei, m_view->focusProxy()->mapToGlobal(wei),
                          Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
        QApplication::sendEvent(m_view->focusProxy(), &onWei);
        QTRY_VERIFY(QToolTip::text().contains(QStringLiteral("do, handle")));
        QVERIFY(QToolTip::text().contains(QStringLiteral("イ")));
    }

    void verticalPagesKeepHitsAndAreRemembered() {
        QVERIFY(StartReader());
        QVERIFY(Enabled(ID_VIEW_VERTICAL));
        QVERIFY(!m_frame->UpdateCommand(ID_VIEW_VERTICAL).m_bChecked);
        QVERIFY(RunCommand(ID_VIEW_VERTICAL));
        QVERIFY(m_frame->UpdateCommand(ID_VIEW_VERTICAL).m_bChecked);
        QCOMPARE(m_env->ProfileValue(QStringLiteral("Page/Vertical")), QStringLiteral("1"));

        // A hit in a note, opened from the list, is marked and brought into view.
        Search(Char(kWei));
        QTRY_COMPARE(List()->topLevelItemCount(), 2);
        QVERIFY(ChooseRow(0));
        const QString mode =
            QStringLiteral("getComputedStyle(document.documentElement).writingMode");
        QTRY_COMPARE(RunJs(m_view, mode).toString(), QStringLiteral("vertical-rl"));
        QCOMPARE(RunJs(m_view, QStringLiteral("document.getElementsByTagName('b').length")).toInt(),
                 2);
        const QString inView = QStringLiteral(
            "(function(){var "
            "a=document.getElementsByName('%1')[0].nextSibling.getBoundingClientRect();"
            "return a.left>=0&&a.right<=innerWidth&&a.top>=0&&a.bottom<=innerHeight;})()");
        QTRY_VERIFY(RunJs(m_view, inView.arg(QStringLiteral("0000"))).toBool());
        // The text runs in columns: a later character stands left of an earlier one or below it.
        const QPoint first = PointOf(QStringLiteral("人"));
        const QPoint later = PointOf(QStringLiteral("謀"));
        QVERIFY(later.y() > first.y() || later.x() < first.x());
        QSignalSpy loaded(m_view, &QWebEngineView::urlChanged);
        QVERIFY(RunCommand(ID_NEXT_HIT));
        QTRY_VERIFY(RunJs(m_view, inView.arg(QStringLiteral("0001"))).toBool());

        // Copying is as in horizontal pages.
        QVERIFY(SelectOnPage(QStringLiteral("人謀而")));
        QSignalSpy copied(m_view, &CBookView::limitedCopyFinished);
        m_view->CopyLimited();
        QTRY_COMPARE(copied.size(), 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("人謀而"));

        // The page printed to PDF is set vertically too: its text comes out column by column.
        const QString pdf = m_pdfs.filePath(QStringLiteral("vertical.pdf"));
        QSignalSpy saved(m_view->page(), &QWebEnginePage::pdfPrintingFinished);
        m_view->page()->printToPdf(pdf);
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 30000);
        QVERIFY(QFile(pdf).size() > 0);
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) is needed");
        QProcess extract;
        extract.start(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        QVERIFY(extract.waitForFinished(30000));
        const QString boxes = QString::fromUtf8(extract.readAllStandardOutput());
        const auto box = [&boxes](const QString& word) {
            const QRegularExpression line(
                QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>%1<").arg(word));
            const QRegularExpressionMatch match = line.match(boxes);
            return match.hasMatch()
                       ? QPointF(match.captured(1).toDouble(), match.captured(2).toDouble())
                       : QPointF(-1, -1);
        };
        const QPointF person = box(QStringLiteral("人")), plan = box(QStringLiteral("謀"));
        QVERIFY(person.x() >= 0 && plan.x() >= 0);
        QVERIFY(qAbs(person.x() - plan.x()) < 1.0);  // one column
        QVERIFY(plan.y() > person.y());              // read downwards

        // Kept for the next start, and off again on command.
        QVERIFY(Restart());
        QVERIFY(m_view->Vertical());
        QVERIFY(OpenFirstPage());
        QTRY_COMPARE(RunJs(m_view, mode).toString(), QStringLiteral("vertical-rl"));
        QVERIFY(RunCommand(ID_VIEW_VERTICAL));
        QTRY_COMPARE(RunJs(m_view, mode).toString(), QStringLiteral("horizontal-tb"));
        QCOMPARE(m_env->ProfileValue(QStringLiteral("Page/Vertical")), QStringLiteral("0"));
    }

private:
    QTemporaryDir m_data;
    QTemporaryDir m_pdfs;
};

QTEST_MAIN(ReadingAidsTest)
#include "readingaidstest.moc"

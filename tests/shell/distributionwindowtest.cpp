// The distribution window on a corpus built by the test: its rows are the tool's rows
// of each level, nested, their characters counted on a worker; it sorts by catalog
// order, hits or rate, and exports the table and the chart.
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "builder/databuilder.h"
#include "gui/qtstrings.h"
#include "panel/distribution.h"
#include "panel/export.h"
#include "panel/panellogic.h"
#include "shell/distributionwindow.h"

using namespace vyn;

namespace {

// Wraps the text as a paragraph of a single main-text run, the only kind of paragraph the corpus
// below uses.
Paragraph Para(std::string text) { return Paragraph{{{TextRun::kMain, std::move(text)}}}; }

// Builds a volume of the given number of pages, named "1" upward, each holding the same single
// paragraph; Volume("卷一", 40, ten characters) gives 40 pages and 400 characters.
CorpusVolume Volume(std::string name, int pages, const std::string& text) {
    CorpusVolume volume{std::move(name), 1, {}};
    for (int i = 0; i < pages; ++i) volume.pages.push_back({std::to_string(i + 1), {Para(text)}});
    return volume;
}

// 詩 (440 characters) holds the most hits at the lowest rate, 詞 the fewest at the highest, 文 lies
// between: each order puts another first.
bool BuildCorpus(const std::filesystem::path& folder) {
    // Counts for 月 that the assertions rely on: 詩 has 40 hits in 440 characters (40 × 10 + 20 × 2,
    // with no 月 in 卷二), 詞 has 5 in 5, and 文 has 18 (10 + 4 × 2) in 46 (10 × 3 + 4 × 4).
    Corpus corpus;
    corpus.categories.push_back({"詩", {{"全唐詩", {Volume("卷一", 40, "月山水木火土金石草花"), Volume("卷二", 20, "山水")}}}});
    corpus.categories.push_back({"詞", {{"花間集", {Volume("卷一", 5, "月")}}}});
    corpus.categories.push_back(
        {"文", {{"文選", {Volume("卷一", 10, "月山水")}}, {"古文", {Volume("卷一", 4, "月月山水")}}}});
    CDataBuilder builder;
    BuildStats stats;
    return builder.Build(corpus, folder, stats);
}

// Collects one column's text from the top-level rows only, so it reads the order of the categories
// and not of their children.
QStringList Column(QTreeWidget* tree, int column) {
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) texts << tree->topLevelItem(i)->text(column);
    return texts;
}

}  // namespace

class DistributionWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::filesystem::path m_data;
    CPanelLogic m_panel;

    // Runs a one-field search over scope item 1, which initTestCase checks is the library node,
    // and returns the hits the window is given.
    CSearchHits Search(const std::u16string& query) {
        m_panel.Session().Navigator().SetScopeItem(1);
        const std::optional<std::u16string> field = query;
        m_panel.OnSearch(u"", {&field, 1});
        return m_panel.HitsOfSearch();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // A library of one folder: its whole scope holds every category.
        m_data = m_dir.filePath(QStringLiteral("library")).toStdString();
        std::filesystem::create_directories(m_data / "data");
        QVERIFY(BuildCorpus(m_data / "data"));
        QVERIFY(m_panel.Open(m_data, {}));
        QCOMPARE(m_panel.Catalog().ScopeNode(1)->level, kLevelLibrary);
    }

    void rowsAreTheToolsRowsNestedAndSortThreeWays() {
        CDistributionWindow window;
        QSignalSpy counted(&window, &CDistributionWindow::counted);
        window.show();
        window.SetSearch(Search(u"月"), m_panel.Catalog());
        // The characters are counted on a worker, so the rows are complete only after the counted
        // signal; the timeout leaves room for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(counted.count(), 1, 30000);
        QTreeWidget* tree = window.Tree();

        // Catalog order: each level as vyn-tool results --by prints it.
        CTextSizes sizes(m_panel.Index());
        const ContentsNodeTag& root = *m_panel.Catalog().Root();
        // Builds the expected rows of one level with the same Distribution call over the whole
        // scope, so the window is checked against the tool's figures and not against hand-written
        // ones.
        const auto rows = [&](DistributionLevel level) {
            return Distribution(m_panel.Search().Results(), root, level, SearchScope::kWhole, sizes);
        };
        const std::vector<DistributionRow> categories = rows(DistributionLevel::kCategory);
        QCOMPARE(tree->topLevelItemCount(), static_cast<int>(categories.size()));
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(i);
            const DistributionRow& row = categories[static_cast<std::size_t>(i)];
            QCOMPARE(item->text(CDistributionWindow::kName), FromUtf16(row.name));
            QCOMPARE(item->text(CDistributionWindow::kPages), QString::number(row.pages));
            QCOMPARE(item->text(CDistributionWindow::kHits), QString::number(row.hits));
            QCOMPARE(item->text(CDistributionWindow::kCharacters), QString::number(row.characters));
            // The rate is compared as text rounded to two decimals, matching what the window
            // shows.
            QCOMPARE(item->text(CDistributionWindow::kRate), QString::number(row.Rate(), 'f', 2));
        }
        // Below them their books and volumes; the export lists every row, depth first.
        std::string expected;
        const std::vector<DistributionRow> books = rows(DistributionLevel::kBook);
        const std::vector<DistributionRow> volumes = rows(DistributionLevel::kVolume);
        // Rebuilds the expected depth-first order: each category, then each of its books followed
        // by that book's volumes, matched through the parent pointers; each row is exported alone
        // and the pieces are joined.
        for (const DistributionRow& category : categories) {
            expected += ExportDistribution({category}, ExportFormat::kTsv);
            for (const DistributionRow& book : books) {
                if (book.node->parent != category.node) continue;
                expected += ExportDistribution({book}, ExportFormat::kTsv);
                for (const DistributionRow& volume : volumes) {
                    if (volume.node->parent == book.node) expected += ExportDistribution({volume}, ExportFormat::kTsv);
                }
            }
        }
        QCOMPARE(QString::fromStdString(ExportDistribution(window.ShownRows(), ExportFormat::kTsv)),
                 QString::fromStdString(expected));
        // Catalog order keeps the order in which the categories were added to the corpus.
        QCOMPARE(Column(tree, CDistributionWindow::kName), (QStringList{"詩", "詞", "文"}));

        window.SetOrder(CDistributionWindow::Order::kHits);
        // By hits: 詩 40, 文 18, 詞 5.
        QCOMPARE(Column(tree, CDistributionWindow::kName), (QStringList{"詩", "文", "詞"}));
        window.SetOrder(CDistributionWindow::Order::kRate);
        // By rate: 詞 5/5 = 1, 文 18/46 ≈ 0.39, 詩 40/440 ≈ 0.09; the order combo follows to its
        // third entry.
        QCOMPARE(Column(tree, CDistributionWindow::kName), (QStringList{"詞", "文", "詩"}));
        QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("distributionOrder"))->currentIndex(), 2);
        // The longest bar is the highest rate's.
        QCOMPARE(tree->topLevelItem(0)->data(CDistributionWindow::kBar, Qt::UserRole + 2).toDouble(), 1.0);

        const QString table = m_dir.filePath(QStringLiteral("table.tsv"));
        QVERIFY(window.ExportTo(table, ExportFormat::kTsv));
        QFile file(table);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds one line per shown row at every level, with no header line.
        QCOMPARE(file.readAll().count('\n'), static_cast<qsizetype>(categories.size() + books.size() + volumes.size()));
        const QString picture = m_dir.filePath(QStringLiteral("chart.png"));
        QVERIFY(window.SavePicture(picture));
        QVERIFY(!QImage(picture).isNull());
        // Puts the order back to catalog order before the window goes away.
        window.SetOrder(CDistributionWindow::Order::kCatalog);
    }

    // A click on a bar names its node's records; other columns leave the list as it is.
    void aBarClickedNarrowsTheListToItsNode() {
        CDistributionWindow window;
        QSignalSpy counted(&window, &CDistributionWindow::counted);
        QSignalSpy chosen(&window, &CDistributionWindow::facetChosen);
        window.show();
        window.SetSearch(Search(u"月"), m_panel.Catalog());
        QTRY_COMPARE_WITH_TIMEOUT(counted.count(), 1, 30000);
        QTreeWidget* tree = window.Tree();
        // In catalog order 文 is the third category.
        QTreeWidgetItem* category = tree->topLevelItem(2);
        QCOMPARE(category->text(CDistributionWindow::kName), QStringLiteral("文"));
        // A click on the name column must not choose a facet; only the bar column does.
        emit tree->itemClicked(category, CDistributionWindow::kName);
        QCOMPARE(chosen.count(), 0);
        emit tree->itemClicked(category, CDistributionWindow::kBar);
        QCOMPARE(chosen.count(), 1);
        // In depth-first order 文 ends the list with five rows (文, 文選, its 卷一, 古文, its 卷一), so it
        // is the fifth row from the end.
        const DistributionRow row = window.ShownRows()[window.ShownRows().size() - 5];
        QCOMPARE(row.name, std::u16string(u"文"));
        // The facet is named by the data folder and the category, joined by " / ".
        QCOMPARE(chosen[0][0].toString(), QStringLiteral("data / 文"));
        QCOMPARE(chosen[0][1].value<std::uint32_t>(), row.firstRecord);
        QCOMPARE(chosen[0][2].value<std::uint32_t>(), row.records);
        m_panel.SetFacet(chosen[0][0].toString().toStdU16String(), row.firstRecord, row.records);
        // Narrowed to 文, the results are its 10 + 4 pages and the total is its 18 hits; cleared,
        // they are every page holding 月, 40 + 5 + 10 + 4 = 59.
        QCOMPARE(m_panel.Search().Results().size(), std::size_t{14});
        QCOMPARE(m_panel.Search().Total(), std::uint64_t{18});
        m_panel.ClearFacet();
        QCOMPARE(m_panel.Search().Results().size(), std::size_t{59});
    }

    void aNewSearchReplacesTheRowsAndNoHitsLeaveNone() {
        CDistributionWindow window;
        QSignalSpy counted(&window, &CDistributionWindow::counted);
        window.SetSearch(Search(u"月"), m_panel.Catalog());
        // The second search replaces the first before its count ends, so counted fires only once,
        // and only 詩 holds 草.
        window.SetSearch(Search(u"草"), m_panel.Catalog());
        QTRY_COMPARE_WITH_TIMEOUT(counted.count(), 1, 30000);
        QCOMPARE(Column(window.Tree(), CDistributionWindow::kName), QStringList{"詩"});
        // The same data again: the pages counted before give the characters at once.
        window.SetSearch(Search(u"月"), m_panel.Catalog());
        QVERIFY(!window.IsCounting());
        QCOMPARE(counted.count(), 2);
        QCOMPARE(window.Tree()->topLevelItem(0)->text(CDistributionWindow::kCharacters), QStringLiteral("440"));
        // A query with no hits leaves an empty tree and the export button disabled.
        window.SetSearch(Search(u"龍"), m_panel.Catalog());
        QCOMPARE(window.Tree()->topLevelItemCount(), 0);
        QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("distributionExport"))->isEnabled());
        // Each button, combo box and tree must carry an accessible name; a failure reports the
        // widget's object name.
        for (QWidget* control : window.findChildren<QWidget*>()) {
            if (qobject_cast<QPushButton*>(control) || qobject_cast<QComboBox*>(control) ||
                qobject_cast<QTreeWidget*>(control)) {
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
            }
        }
    }
};

QTEST_MAIN(DistributionWindowTest)
#include "distributionwindowtest.moc"

// CDistributionWindow: where the hits of the current search fall, as a bar chart of
// categories that open to their books and volumes, with pages, hits, characters and
// hits per 10,000 characters per node; sorted by catalog order, hits or rate, and
// exported as a table or a picture.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "panel/cancellableworker.h"
#include "panel/distribution.h"
#include "panel/export.h"
#include "panel/searchhits.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vyn {

class CCatalog;

class CDistributionWindow : public QWidget {
    Q_OBJECT

public:
    enum Column : int { kName, kPages, kHits, kCharacters, kRate, kBar, kColumnCount };
    // The orders of the sort box, in its order.
    enum class Order : int { kCatalog, kHits, kRate };

    explicit CDistributionWindow(QWidget* parent = nullptr);
    ~CDistributionWindow() override;

    // Shows where the entries of hits fall in catalog's nodes, replacing what was
    // shown. Pages and hits are there at once; the characters are counted on a
    // worker thread on hits' own engine, and the rates follow when they are in.
    void SetSearch(CSearchHits hits, const CCatalog& catalog);
    // Stops the count, if any, and waits for the worker.
    void Cancel();
    bool IsCounting() const { return m_counter.Running() && !m_countDone; }

    void SetOrder(Order order);
    QTreeWidget* Tree() const { return m_tree; }
    // Every row as shown, depth first, in the order shown.
    std::vector<DistributionRow> ShownRows() const;
    // Writes the table to path in format, or the chart as a PNG picture; false when
    // the file cannot be written.
    bool ExportTo(const QString& path, ExportFormat format) const;
    bool SavePicture(const QString& path) const;

signals:
    // The characters are in (or the count was cancelled).
    void counted();
    // A bar was clicked (or its row opened): the list is to show the pages of records
    // [first, first + count), the node named name ("folder / category/book" in a library).
    void facetChosen(const QString& name, std::uint32_t first, std::uint32_t count);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void AddItems(QTreeWidgetItem* parent, const std::vector<DistributionNode>& nodes);
    void ChooseFacet(QTreeWidgetItem* item);
    void OnCounted(std::uint64_t count, std::shared_ptr<const std::vector<PageCharacters>> pages,
                   std::weak_ptr<const CDataGeneration> data, bool opened);
    void UpdateBars();
    void UpdateStatus();
    void OnExport();
    void OnSavePicture();

    QLabel* m_status = nullptr;
    QComboBox* m_order = nullptr;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_picture = nullptr;
    std::vector<DistributionRow> m_rows;  // depth first, catalog order; items keep their index
    std::u16string m_keyword;
    bool m_library = false;
    SearchScope m_part = SearchScope::kWhole;
    // The characters of every page of the data last counted: later searches of the
    // same data take theirs at once.
    std::shared_ptr<const std::vector<PageCharacters>> m_pages;
    std::weak_ptr<const CDataGeneration> m_pagesData;
    CCancellableWorker m_counter;
    std::uint64_t m_count = 0;  // the count whose result is taken
    bool m_countDone = true;
};

}  // namespace vyn

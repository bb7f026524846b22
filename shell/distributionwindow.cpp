/*
 * Lists a search's hits by catalog node in a sortable tree, with columns for pages, hits,
 * characters, rate and a drawn bar. SetSearch rebuilds the rows from DistributionTree and then
 * counts characters on m_counter's worker thread. The worker posts its result back to the GUI
 * thread through a queued call to OnCounted, which drops results whose m_count generation is
 * stale. The per-page counts are cached in m_pages and tied to their data generation by a
 * weak_ptr, so a later search over the same data reuses them without counting again. Each tree
 * item stores its index into m_rows, and sorting, bars and export all read rows through that
 * index.
 */
#include "shell/distributionwindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "gui/messagebox.h"
#include "gui/qtstrings.h"
#include "shell/exportdialog.h"
#include "textstore/catalog.h"

namespace vyn {

using Column = CDistributionWindow::Column;

namespace {

// Per item: its row's index (column kName), the values the columns sort by, and the
// bar's share of the longest bar of its level (column kBar).
constexpr int kRowRole = Qt::UserRole;
// kSortRole holds a double for each column; CDistributionItem compares by it.
constexpr int kSortRole = Qt::UserRole + 1;
constexpr int kBarRole = Qt::UserRole + 2;

// Compares the sort column's kSortRole doubles; a cell with no sort value counts as 0. The name
// column's sort value is the row index, so sorting it ascending restores catalog order.
class CDistributionItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : Column::kName;
        return data(column, kSortRole).toDouble() < other.data(column, kSortRole).toDouble();
    }
};

// Draws the bar of column kBar.
class CBarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The standard cell is painted first and the bar on top of it. Example: a cell 100 px wide
    // gives a 96 px area, and a share of 0.25 draws a bar 24 px wide. Any positive share draws at
    // least 1 px.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const double share = std::clamp(index.data(kBarRole).toDouble(), 0.0, 1.0);
        if (share <= 0.0) return;
        const QRect area = option.rect.adjusted(2, 3, -2, -3);
        QRect bar = area;
        bar.setWidth(std::max(1, static_cast<int>(area.width() * share)));
        painter->save();
        painter->fillRect(bar, QColor(0xB0, 0x30, 0x30));
        painter->restore();
    }
};

// A row with no characters shows "—" instead of a rate; otherwise the rate is shown with two
// decimals.
QString RateText(const DistributionRow& row) {
    return row.characters ? QString::number(row.Rate(), 'f', 2) : QStringLiteral("—");
}

}  // namespace

// The combo's items are added in Order's enumerator order, because the index is cast straight to
// Order. The constructor ends by applying catalog order.
CDistributionWindow::CDistributionWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("distributionWindow"));
    setWindowTitle(QStringLiteral("分布"));
    setAccessibleName(QStringLiteral("分布"));
    resize(860, 560);

    m_order = new QComboBox(this);
    m_order->setObjectName(QStringLiteral("distributionOrder"));
    m_order->setAccessibleName(QStringLiteral("並べ替え"));
    m_order->addItems({QStringLiteral("目録順"), QStringLiteral("箇所数の多い順"),
                       QStringLiteral("一万字あたりの多い順")});
    connect(m_order, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetOrder(static_cast<Order>(index)); });
    auto* orderLabel = new QLabel(QStringLiteral("並べ替え："), this);
    orderLabel->setBuddy(m_order);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("distributionTree"));
    m_tree->setAccessibleName(QStringLiteral("分布の表"));
    m_tree->setColumnCount(kColumnCount);
    m_tree->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("頁"), QStringLiteral("箇所"),
                             QStringLiteral("文字数"), QStringLiteral("一万字あたり"), QStringLiteral("グラフ")});
    m_tree->setItemDelegateForColumn(kBar, new CBarDelegate(m_tree));
    m_tree->setUniformRowHeights(true);
    m_tree->setSortingEnabled(true);
    m_tree->header()->setSortIndicatorShown(true);
    m_tree->setColumnWidth(kName, 260);
    m_tree->setColumnWidth(kPages, 70);
    m_tree->setColumnWidth(kHits, 70);
    m_tree->setColumnWidth(kCharacters, 90);
    m_tree->setColumnWidth(kRate, 90);
    m_tree->header()->setStretchLastSection(true);
    // The bars measure the rate only while the tree is sorted by it, so any change of sort column
    // redraws them.
    connect(m_tree->header(), &QHeaderView::sortIndicatorChanged, this, [this] { UpdateBars(); });
    // A click on a bar, or a row opened (double click, Enter), narrows the list to it.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        if (column == kBar) ChooseFacet(item);
    });
    connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) { ChooseFacet(item); });

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("distributionStatus"));
    m_export = new QPushButton(QStringLiteral("書き出し…"), this);
    m_export->setObjectName(QStringLiteral("distributionExport"));
    m_export->setAccessibleName(QStringLiteral("表の書き出し"));
    connect(m_export, &QPushButton::clicked, this, &CDistributionWindow::OnExport);
    m_picture = new QPushButton(QStringLiteral("画像を保存…"), this);
    m_picture->setObjectName(QStringLiteral("distributionPicture"));
    m_picture->setAccessibleName(QStringLiteral("グラフを画像で保存"));
    connect(m_picture, &QPushButton::clicked, this, &CDistributionWindow::OnSavePicture);

    auto* top = new QHBoxLayout;
    top->addWidget(m_status, 1);
    top->addWidget(orderLabel);
    top->addWidget(m_order);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_picture);
    bottom->addWidget(m_export);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_tree, 1);
    layout->addLayout(bottom);
    SetOrder(Order::kCatalog);
    UpdateStatus();
}

// Stopping the worker here keeps `this` alive for any job still holding it.
CDistributionWindow::~CDistributionWindow() { Cancel(); }

// Marks the count done so the status no longer reports counting and export is enabled again.
void CDistributionWindow::Cancel() {
    m_counter.Stop();
    m_countDone = true;
}

void CDistributionWindow::SetSearch(CSearchHits hits, const CCatalog& catalog) {
    Cancel();
    // Raising the generation makes OnCounted ignore any result posted by an earlier job.
    ++m_count;
    m_tree->clear();
    m_rows.clear();
    m_keyword = hits.Query().keyword;
    const ContentsNodeTag* root = catalog.Root();
    // The categories of a library of several folders name their folder.
    m_library = root && root->level == kLevelLibrary && root->children.size() > 1;
    const std::vector<DistributionNode> tree =
        root ? DistributionTree(hits.Entries(), *root) : std::vector<DistributionNode>();
    // Items are added unsorted, then sorted once.
    m_tree->setSortingEnabled(false);
    AddItems(nullptr, tree);
    // The catalog may be replaced under the window: the rows keep no node.
    for (DistributionRow& row : m_rows) row.node = nullptr;
    m_tree->setSortingEnabled(true);
    // Re-applies the order chosen in the combo, which also recomputes the bars.
    SetOrder(static_cast<Order>(m_order->currentIndex()));

    m_part = hits.Part();
    m_countDone = true;
    const std::shared_ptr<const CDataGeneration> data = hits.Data();
    if (m_rows.empty()) {
        UpdateStatus();
        return;
    }
    // When the cached counts belong to the same live data generation, they are applied at once
    // with the current generation and no worker is started. lock() returns empty once that
    // generation is gone.
    if (m_pages && data && m_pagesData.lock() == data) {
        OnCounted(m_count, m_pages, m_pagesData, true);
        return;
    }
    m_countDone = false;
    const std::uint64_t count = m_count;
    // The window stops the worker before it goes, so `this` outlives the job.
    using Token = CCancellableWorker::CToken;
    // The job owns hits. It opens them on the worker thread, counts every page and checks the
    // token between pages. A cancelled job posts nothing.
    m_counter.Start([this, count, hits = std::move(hits)](const Token& token) mutable {
        std::shared_ptr<std::vector<PageCharacters>> pages;
        const bool opened = hits.Open();
        if (opened) {
            pages = std::make_shared<std::vector<PageCharacters>>(
                CountAllPages(*hits.Engine(), [&token] { return !token.Cancelled(); }));
        }
        if (token.Cancelled()) return;
        // pages stays null when the data could not be opened, and only a weak reference to the
        // data generation crosses back to the GUI thread.
        QMetaObject::invokeMethod(
            this,
            [this, count, pages = std::shared_ptr<const std::vector<PageCharacters>>(std::move(pages)),
             data = std::weak_ptr<const CDataGeneration>(hits.Data()), opened]() mutable {
                OnCounted(count, std::move(pages), std::move(data), opened);
            },
            Qt::QueuedConnection);
    });
    UpdateStatus();
}

// Ignores a null item or an index outside m_rows. It emits the folder-qualified name together with
// the row's record range.
void CDistributionWindow::ChooseFacet(QTreeWidgetItem* item) {
    if (!item) return;
    const int index = item->data(kName, kRowRole).toInt();
    if (index < 0 || static_cast<std::size_t>(index) >= m_rows.size()) return;
    const DistributionRow& row = m_rows[static_cast<std::size_t>(index)];
    const std::u16string name = row.folder.empty() ? row.name : row.folder + u" / " + row.name;
    emit facetChosen(FromUtf16(name), row.firstRecord, row.records);
}

// Adds nodes depth-first, so row indices, and with them the name column's sort values, follow
// catalog order. Top-level items use the row's name, with the folder prefixed in a library of
// several folders; child items use their node's name. The characters and rate columns show "…"
// until the count arrives.
void CDistributionWindow::AddItems(QTreeWidgetItem* parent, const std::vector<DistributionNode>& nodes) {
    for (const DistributionNode& node : nodes) {
        const auto index = static_cast<int>(m_rows.size());
        m_rows.push_back(node.row);
        const DistributionRow& row = node.row;
        // A library's categories name their data folder.
        std::u16string name = parent ? row.node->name : row.name;
        if (!parent && m_library && !row.folder.empty()) name = row.folder + u" / " + name;
        auto* item = parent ? new CDistributionItem(parent) : new CDistributionItem(m_tree);
        item->setText(kName, FromUtf16(name));
        item->setToolTip(kName, FromUtf16(row.folder.empty() ? row.name : row.folder + u" / " + row.name));
        item->setData(kName, kRowRole, index);
        item->setData(kName, kSortRole, index);
        item->setText(kPages, QString::number(row.pages));
        item->setData(kPages, kSortRole, static_cast<double>(row.pages));
        item->setText(kHits, QString::number(row.hits));
        item->setData(kHits, kSortRole, static_cast<double>(row.hits));
        for (int column : {kPages, kHits, kCharacters, kRate}) item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(kCharacters, QStringLiteral("…"));
        item->setText(kRate, QStringLiteral("…"));
        AddItems(item, node.children);
    }
}

// Runs on the GUI thread. When the data could not be opened, the characters column shows "—" for
// every row and a warning follows. counted is emitted in every case except a stale generation.
void CDistributionWindow::OnCounted(std::uint64_t count, std::shared_ptr<const std::vector<PageCharacters>> pages,
                                    std::weak_ptr<const CDataGeneration> data, bool opened) {
    if (count != m_count) return;
    // The worker has already posted this call and is finishing, so Join waits only briefly.
    if (m_counter.Running()) m_counter.Join();  // it has posted this and ends
    m_countDone = true;
    if (opened && pages) {
        m_pages = pages;
        m_pagesData = std::move(data);
        // Each row's characters come from the cached per-page counts over its record range,
        // limited to m_part.
        for (DistributionRow& row : m_rows) row.characters = CharactersIn(*pages, row.firstRecord, row.records, m_part);
    }
    m_tree->setSortingEnabled(false);
    // A std::function lets the lambda call itself for the children.
    const std::function<void(QTreeWidgetItem*)> update = [&](QTreeWidgetItem* item) {
        const DistributionRow& row = m_rows[static_cast<std::size_t>(item->data(kName, kRowRole).toInt())];
        item->setText(kCharacters, opened ? QString::number(row.characters) : QStringLiteral("—"));
        item->setData(kCharacters, kSortRole, static_cast<double>(row.characters));
        item->setText(kRate, RateText(row));
        item->setData(kRate, kSortRole, row.Rate());
        for (int i = 0; i < item->childCount(); ++i) update(item->child(i));
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) update(m_tree->topLevelItem(i));
    m_tree->setSortingEnabled(true);
    SetOrder(static_cast<Order>(m_order->currentIndex()));
    UpdateStatus();
    if (!opened) ShowWarning(this, QStringLiteral("データを開けませんでした。"));
    emit counted();
}

// When the combo shows another index, setting it emits currentIndexChanged, which calls SetOrder
// again with a matching index, so the sort runs only once.
void CDistributionWindow::SetOrder(Order order) {
    if (m_order->currentIndex() != static_cast<int>(order)) {
        m_order->setCurrentIndex(static_cast<int>(order));  // comes back here
        return;
    }
    switch (order) {
        case Order::kCatalog:
            // Ascending on the name column means ascending row index, which is catalog order.
            m_tree->sortByColumn(kName, Qt::AscendingOrder);
            break;
        case Order::kHits:
            m_tree->sortByColumn(kHits, Qt::DescendingOrder);
            break;
        case Order::kRate:
            m_tree->sortByColumn(kRate, Qt::DescendingOrder);
            break;
    }
    UpdateBars();
}

void CDistributionWindow::UpdateBars() {
    // The bars measure the rate when the rows are sorted by it, else the hits, each
    // against the longest of its level.
    const bool rate = m_tree->sortColumn() == kRate;
    const auto value = [&](QTreeWidgetItem* item) {
        const DistributionRow& row = m_rows[static_cast<std::size_t>(item->data(kName, kRowRole).toInt())];
        return rate ? row.Rate() : static_cast<double>(row.hits);
    };
    std::vector<double> longest;
    const std::function<void(QTreeWidgetItem*, std::size_t)> measure = [&](QTreeWidgetItem* item, std::size_t depth) {
        if (longest.size() <= depth) longest.resize(depth + 1, 0.0);
        longest[depth] = std::max(longest[depth], value(item));
        for (int i = 0; i < item->childCount(); ++i) measure(item->child(i), depth + 1);
    };
    const std::function<void(QTreeWidgetItem*, std::size_t)> set = [&](QTreeWidgetItem* item, std::size_t depth) {
        item->setData(kBar, kBarRole, longest[depth] > 0 ? value(item) / longest[depth] : 0.0);
        item->setData(kBar, kSortRole, value(item));
        for (int i = 0; i < item->childCount(); ++i) set(item->child(i), depth + 1);
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) measure(m_tree->topLevelItem(i), 0);
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) set(m_tree->topLevelItem(i), 0);
    m_tree->viewport()->update();
}

void CDistributionWindow::UpdateStatus() {
    QString text;
    if (m_rows.empty()) {
        text = QStringLiteral("検索結果がありません。");
    } else {
        text = QStringLiteral("「%1」の分布").arg(FromUtf16(m_keyword));
        if (!m_countDone) text += QStringLiteral("（文字数を数えています…）");
    }
    m_status->setText(text);
    m_status->setAccessibleName(text);
    // Export waits for the character counts, but a picture of the tree can be saved at any time.
    m_export->setEnabled(!m_rows.empty() && m_countDone);
    m_picture->setEnabled(!m_rows.empty());
}

// Returns the rows in the order shown, each parent before its children, so an export follows the
// current sort.
std::vector<DistributionRow> CDistributionWindow::ShownRows() const {
    std::vector<DistributionRow> rows;
    const std::function<void(QTreeWidgetItem*)> add = [&](QTreeWidgetItem* item) {
        rows.push_back(m_rows[static_cast<std::size_t>(item->data(kName, kRowRole).toInt())]);
        for (int i = 0; i < item->childCount(); ++i) add(item->child(i));
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) add(m_tree->topLevelItem(i));
    return rows;
}

bool CDistributionWindow::ExportTo(const QString& path, ExportFormat format) const {
    return WriteExportFile(path, ExportDistribution(ShownRows(), format));
}

// Saves the tree widget as currently drawn and at its current size, as PNG.
bool CDistributionWindow::SavePicture(const QString& path) const {
    return m_tree->grab().save(path, "PNG");
}

void CDistributionWindow::OnExport() {
    const QString stem = FileNameStem(FromUtf16(m_keyword) + QStringLiteral("_分布"), QStringLiteral("分布"));
    const auto choice = AskExportFile(this, QStringLiteral("分布の書き出し"),
                                      QStringLiteral("distributionExportDialog"), stem);
    // A cancelled dialog returns no choice; a warning appears only when writing fails.
    if (choice && !ExportTo(choice->path, choice->format)) {
        ShowWarning(this, QStringLiteral("ファイルに書き出せませんでした。"));
    }
}

void CDistributionWindow::OnSavePicture() {
    QFileDialog dialog(this, QStringLiteral("分布のグラフを保存"));
    dialog.setObjectName(QStringLiteral("distributionPictureDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PNG 画像 (*.png)"));
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(FileNameStem(FromUtf16(m_keyword) + QStringLiteral("_分布"), QStringLiteral("分布")) +
                      QStringLiteral(".png"));
    // Returns quietly when the dialog is cancelled or no file was chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    if (!SavePicture(dialog.selectedFiles().front())) {
        ShowWarning(this, QStringLiteral("ファイルに書き出せませんでした。"));
    }
}

// Closing stops any count in progress but keeps the rows. The status is refreshed so the counting
// note disappears.
void CDistributionWindow::closeEvent(QCloseEvent* event) {
    Cancel();
    UpdateStatus();
    QWidget::closeEvent(event);
}

}  // namespace vyn

// CAdvancedSearchDialog: 一覧 > 詳細検索…, the panel's search options with words near
// each other (近接) and a longer word left out (除外). User-interface thread only.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "panel/refinement.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace vyn {

// What the dialog asks the panel to search.
struct AdvancedQuery {
    QString keyword;
    int andOr = 0;  // 0 "and", 1 "or"
    int part = 0;   // 0 whole text, 1 main text, 2 notes
    bool variants = true;
    SearchRefinement refinement;
};

class CAdvancedSearchDialog : public QDialog {
    Q_OBJECT

public:
    // search runs the query and returns "" or, when it cannot, why; the dialog closes
    // on "" and shows the reason otherwise. scopeText names the scope searched.
    using SearchFunction = std::function<QString(const AdvancedQuery& query)>;

    CAdvancedSearchDialog(QWidget* parent, const AdvancedQuery& initial, const QString& scopeText,
                          SearchFunction search);

    // The query as the fields hold it.
    AdvancedQuery Query() const;

    QLineEdit* Keyword() const { return m_keyword; }
    QCheckBox* NearOn() const { return m_nearOn; }
    QSpinBox* Near() const { return m_near; }
    QLineEdit* Exclude() const { return m_exclude; }
    QLabel* Problem() const { return m_problem; }

    void accept() override;

private:
    SearchFunction m_search;
    QLineEdit* m_keyword;
    QRadioButton* m_and;
    QRadioButton* m_or;
    QRadioButton* m_parts[3];
    QCheckBox* m_variants;
    QCheckBox* m_nearOn;
    QSpinBox* m_near;
    QLineEdit* m_exclude;
    QLabel* m_problem;
};

}  // namespace vyn

// CImportReportWindow: 取り込みの報告, the report of the import that built the data
// open: the count line on top, then the lines that tell of something left out, then
// the rest, read-only; a note when the report was too long to read whole.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vyn {

class CImportReport;

class CImportReportWindow : public QDialog {
    Q_OBJECT

public:
    explicit CImportReportWindow(QWidget* parent = nullptr);

    // Shows report, replacing what was shown.
    void Show(const CImportReport& report);
    QPlainTextEdit* TextView() const { return m_text; }

private:
    QLabel* m_summary = nullptr;
    QLabel* m_cut = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace vyn

/*
 * Fills a read-only, non-modal dialog with an import report. The constructor builds the widgets
 * once, and Show replaces their contents on each call. The top label holds the report's count line
 * plus one note that depends on whether lines were left out. A second label appears only when the
 * report was cut to a size limit. Below them, the report's lines are shown with the left-out ones
 * first and a blank line between the two groups.
 */
#include "shell/importreportwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/qtstrings.h"
#include "panel/importreport.h"

namespace vyn {

// Non-modal, so the report can stay open beside the main window.
CImportReportWindow::CImportReportWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("importReportWindow"));
    setWindowTitle(QStringLiteral("取り込みの報告"));
    setAccessibleName(QStringLiteral("取り込みの報告"));
    setModal(false);
    resize(720, 480);

    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("importReportSummary"));
    m_summary->setAccessibleName(QStringLiteral("取り込みの結果"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_summary);

    // The note about a cut report stays hidden until Show finds that the report was cut.
    m_cut = new QLabel(this);
    m_cut->setObjectName(QStringLiteral("importReportCut"));
    m_cut->setAccessibleName(QStringLiteral("報告の省略"));
    m_cut->setWordWrap(true);
    m_cut->hide();
    layout->addWidget(m_cut);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("importReportText"));
    m_text->setAccessibleName(QStringLiteral("報告の行"));
    m_text->setReadOnly(true);
    // Report lines are not wrapped, so each line of the report stays one line on screen.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(m_text, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_close = new QPushButton(QStringLiteral("閉じる"), this);
    m_close->setObjectName(QStringLiteral("importReportClose"));
    m_close->setAccessibleName(QStringLiteral("閉じる"));
    m_close->setDefault(true);
    // The close button is the default button, so Enter closes the dialog.
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
}

void CImportReportWindow::Show(const CImportReport& report) {
    const std::size_t leftOut = report.LeftOutCount();
    QString summary = FromUtf16(report.CountLine());
    // There are three cases. With left-out lines, the note gives their count. With no lines at
    // all, it says nothing was left out or changed. With only changed lines, no note is added.
    if (leftOut > 0) {
        summary += QStringLiteral("\n除かれたもの（%1 行）を先に示します。").arg(leftOut);
    } else if (report.LeftOutFirst().empty()) {
        summary += QStringLiteral("\n除かれたもの・直された箇所はありません。");
    }
    // Trimming drops the leading newline when the count line is empty; a label left with no text
    // is hidden.
    m_summary->setText(summary.trimmed());
    m_summary->setVisible(!m_summary->text().isEmpty());
    // Shifting right by 20 turns bytes into whole MiB, rounding down: a limit of 3 << 20 bytes
    // reads 3.
    m_cut->setText(QStringLiteral("報告が長いため、先頭の %1 MB だけを示しています。")
                       .arg(CImportReport::kMaxBytes >> 20));
    m_cut->setVisible(report.Cut());

    // A blank line parts what was left out from what was changed.
    QStringList lines;
    const std::vector<std::u16string> shown = report.LeftOutFirst();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // For example, with leftOut 2 and five lines the text is a, b, blank, c, d, e. No blank
        // line is added when nothing was left out, or when every line was left out.
        if (i == leftOut && i > 0) lines.append(QString());
        lines.append(FromUtf16(shown[i]));
    }
    m_text->setPlainText(lines.join(u'\n'));
}

}  // namespace vyn

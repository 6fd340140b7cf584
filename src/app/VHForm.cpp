#include "app/VHForm.h"

#include "core/LogCategories.h"
#include "core/RtfReader.h"
#include "ui/DesignedSize.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const QString kHistoryFile = QStringLiteral("Info.rtf");
// A history is a few pages; anything past this is not read.
constexpr qint64 kMaxHistoryBytes = 8 * 1024 * 1024;

void FillDocument(QTextEdit *view, const QList<qvx::TRtfParagraph> &paragraphs) {
    view->clear();
    QTextCursor cursor(view->document());
    cursor.beginEditBlock();
    bool first = true;
    for (const qvx::TRtfParagraph &paragraph : paragraphs) {
        if (!first)
            cursor.insertBlock();
        first = false;
        for (const qvx::TRtfRun &run : paragraph) {
            QTextCharFormat format;
            format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
            format.setFontItalic(run.italic);
            format.setFontUnderline(run.underline);
            format.setFontPointSize(run.halfPoints / 2.0);
            cursor.insertText(run.text, format);
        }
    }
    cursor.endEditBlock();
    view->moveCursor(QTextCursor::Start);
}

} // namespace

TVHForm::TVHForm(QWidget *parent) : QWidget(parent, Qt::Dialog) {
    setObjectName(QStringLiteral("VHForm"));
    setWindowTitle(QStringLiteral("Quorvix Version History"));
    resize(qvx::Designed(QSize(700, 500)));

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Rich text's default tab stops: every half inch.
    RichEdit1->setTabStopDistance(RichEdit1->logicalDpiX() / 2.0);
    QPalette colours = RichEdit1->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, QColor(14, 106, 98));
        colours.setColor(group, QPalette::Text, Qt::white);
    }
    RichEdit1->setPalette(colours);

    CloseButton = new QPushButton(QStringLiteral("&Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(RichEdit1, 1);
    layout->addWidget(CloseButton);
}

bool TVHForm::LoadHistory() {
    m_loaded = true;
    const QDir programDir(ProgramDir.isEmpty() ? QCoreApplication::applicationDirPath() : ProgramDir);
    // Beside the program in a build tree, under share/quorvix once installed.
    const QStringList candidates = {
        programDir.absoluteFilePath(kHistoryFile),
        programDir.absoluteFilePath(QStringLiteral("../share/quorvix/") + kHistoryFile)};
    for (const QString &candidate : candidates) {
        QFile file(candidate);
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcApp) << "Version history" << candidate << "unreadable:" << file.errorString();
            continue;
        }
        if (file.size() > kMaxHistoryBytes)
            qCWarning(lcApp) << "Version history" << candidate << "read up to" << kMaxHistoryBytes << "bytes";
        FillDocument(RichEdit1, qvx::ReadRtf(file.read(kMaxHistoryBytes)));
        m_historyFile = QDir::cleanPath(candidate);
        qCInfo(lcApp).noquote() << "Version history read from" << m_historyFile;
        return true;
    }
    m_historyFile.clear();
    QString folder = programDir.absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    RichEdit1->setPlainText(QStringLiteral("File not found: <") + folder + kHistoryFile + QLatin1Char('>'));
    qCInfo(lcApp).noquote() << "Version history not found beside" << programDir.absolutePath();
    return false;
}

void TVHForm::showEvent(QShowEvent *event) {
    if (!m_loaded)
        LoadHistory();
    // Centred on the window it is shown over.
    if (const QWindow *window = windowHandle(); window && window->transientParent())
        move(window->transientParent()->frameGeometry().center() - frameGeometry().center() + pos());
    QWidget::showEvent(event);
}

void TVHForm::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

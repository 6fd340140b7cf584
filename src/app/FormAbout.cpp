#include "app/FormAbout.h"

#include "app/AppIcon.h"
#include "core/LogCategories.h"
#include "core/ProductInfo.h"
#include "core/SupportMail.h"
#include "core/SysHelpers.h"
#include "core/VersionResource.h"
#include "ui/DesignedSize.h"
#include "ui/widgets/TLinkLabel.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace {

void OpenLink(const QUrl &url) {
    if (!QDesktopServices::openUrl(url))
        qCWarning(lcApp) << "The system could not open" << url.toString();
}

QLabel *Caption(QWidget *parent, const char *name, const QString &text) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

TLinkLabel *Link(QWidget *parent, const char *name, const QString &text) {
    auto *label = new TLinkLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

TFormAbout::TFormAbout(QWidget *parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About Quorvix"));

    // Borderless: the window draws its own frame.
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(2);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    QVXAbout = new QLabel(frame);
    QVXAbout->setObjectName(QStringLiteral("QVXAbout"));
    QVXAbout->setPixmap(qvx::AppIcon().pixmap(96, 96));
    auto *title = Caption(frame, "LabelTitle", QStringLiteral("Quorvix"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    title->setFont(big);
    auto *subtitle = Caption(frame, "LabelSubtitle", QStringLiteral("Network diagnostic tools"));
    LabelVersion =
        Caption(frame, "LabelVersion", QStringLiteral("Version : ") + TVersionResource().FileVersion());
    auto *credits = Caption(frame, "LabelCredits",
                            QStringLiteral("Written by the Quorvix developers, in C++ with Qt %1.\n"
                                           "Thanks to everyone who reported a bug or asked for a tool.")
                                .arg(QString::fromLatin1(qVersion())));
    credits->setWordWrap(true);

    auto *contacts = new QGroupBox(QStringLiteral("Contacts"), frame);
    contacts->setObjectName(QStringLiteral("GroupContacts"));
    LabelSupport = Link(contacts, "LabelSupport", QStringLiteral("Send an Email there for any bugs reports"));
    CorvalentHome = Link(contacts, "CorvalentHome", QStringLiteral("Corvalent Home Page"));
    QVXHome = Link(contacts, "QVXHome", QStringLiteral("Quorvix Home Page"));
    DownHome = Link(contacts, "DownHome", QStringLiteral("Check for new version of Quorvix"));
    auto *links = new QGridLayout(contacts);
    links->addWidget(Caption(contacts, "LabelSupportCaption", QStringLiteral("Support :")), 0, 0);
    links->addWidget(LabelSupport, 0, 1);
    links->addWidget(Caption(contacts, "LabelWebCaption", QStringLiteral("Web :")), 1, 0);
    links->addWidget(CorvalentHome, 1, 1);
    links->addWidget(QVXHome, 2, 1);
    links->addWidget(DownHome, 3, 1);
    links->setColumnStretch(1, 1);
    connect(LabelSupport, &TLinkLabel::clicked, this, &TFormAbout::LabelSupportClick);
    connect(CorvalentHome, &TLinkLabel::clicked, this, &TFormAbout::CorvalentHomeClick);
    connect(QVXHome, &TLinkLabel::clicked, this, &TFormAbout::QVXHomeClick);
    connect(DownHome, &TLinkLabel::clicked, this, &TFormAbout::DownHomeClick);

    CloseButton = new QPushButton(QStringLiteral("&Close"), frame);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setFlat(true);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);

    auto *heading = new QVBoxLayout;
    heading->addWidget(title);
    heading->addWidget(subtitle);
    heading->addWidget(LabelVersion);
    auto *top = new QHBoxLayout;
    top->addWidget(QVXAbout, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(heading, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addWidget(credits);
    layout->addSpacing(8);
    layout->addWidget(contacts);
    layout->addLayout(bottom);
    setMinimumWidth(qvx::Designed(420));
}

void TFormAbout::LabelSupportClick() {
    qvx::TSupportFacts facts;
    facts.version = TVersionResource().FileVersion();
    facts.systemVersion = GetWindowsVersionStr();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        facts.screen = screen->size() * screen->devicePixelRatio();
    facts.dnsServerFound = !GetLocalDNSServer().isEmpty();
    OpenLink(qvx::SupportMailUrl(facts));
}

void TFormAbout::CorvalentHomeClick() {
    OpenLink(QUrl(QString::fromLatin1(qvx::product::kMakerHome)));
}

void TFormAbout::QVXHomeClick() {
    OpenLink(QUrl(QString::fromLatin1(qvx::product::kProductHome)));
}

void TFormAbout::DownHomeClick() {
    OpenLink(QUrl(QString::fromLatin1(qvx::product::kDownloadPage)));
}

void TFormAbout::showEvent(QShowEvent *event) {
    adjustSize();
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QWidget::showEvent(event);
}

void TFormAbout::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

#include "tabs/icmp/PingTrackThread.h"

#include "core/EventSemaphore.h"
#include "ui/Glyphs.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <algorithm>
#include <chrono>

namespace {

// The row's image index, kept beside its icon so a round can read it back.
constexpr int ImageRole = Qt::UserRole + 1;
// A pause also looks at the terminate request this often: the Exit path asks
// the worker to end without pressing Stop.
constexpr qint64 PauseSliceMs = 200;

} // namespace

Thread_PingTrack::Thread_PingTrack(QObject *parent) : TToolThread(parent) {
    setObjectName(QStringLiteral("Thread_PingTrack"));
}

void Thread_PingTrack::Execute() {
    TPingTrack track(*this);
    track.Run(Settings, [this] { return Terminated(); });
}

void Thread_PingTrack::ReleasePause() {
    std::lock_guard lock(m_pauseMutex);
    if (m_pause)
        m_pause->Release(8);
}

void Thread_PingTrack::SetStatus(const QString &text) {
    TToolThread::SetStatus(text);
}

void Thread_PingTrack::SetRound(int round) {
    Synchronize([this, round] { StatusBar->SetPanelText(RoundPanel, QString::number(round)); });
}

void Thread_PingTrack::SetGauge(int percent) {
    Synchronize([this, percent] { StatusBar->SetGauge(GaugePanel, percent); });
}

int Thread_PingTrack::RowCount() {
    int rows = 0;
    Synchronize([&] { rows = UseListView->RowCount(); });
    return rows;
}

TPingTrackRow Thread_PingTrack::Row(int row) {
    TPingTrackRow result;
    Synchronize([&] {
        if (QTreeWidgetItem *item = UseListView->topLevelItem(row)) {
            result.Server = item->text(int(TPingTrackColumn::Server));
            result.IPAddress = item->text(int(TPingTrackColumn::IPAddress));
            result.Error = item->text(int(TPingTrackColumn::Error));
            const QVariant image = item->data(0, ImageRole);
            result.Image = image.isValid() ? image.toInt() : -1;
        }
    });
    return result;
}

void Thread_PingTrack::SetCell(int row, TPingTrackColumn column, const QString &text) {
    Synchronize([&] {
        if (QTreeWidgetItem *item = UseListView->topLevelItem(row))
            item->setText(int(column), text);
    });
}

void Thread_PingTrack::SetImage(int row, int image) {
    Synchronize([&] {
        if (QTreeWidgetItem *item = UseListView->topLevelItem(row)) {
            item->setIcon(0, qvx::Glyph(image));
            item->setData(0, ImageRole, image);
        }
    });
}

void Thread_PingTrack::Notify(const QString &text) {
    Synchronize([&] { ::Notify(NotifyOptions ? NotifyOptions() : TNotifyOptions(), text); });
}

void Thread_PingTrack::Pause(qint64 ms) {
    auto pause = std::make_shared<TEventSemaphore>(0, 8);
    {
        std::lock_guard lock(m_pauseMutex);
        m_pause = pause;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(qMax<qint64>(ms, 0));
    while (!Terminated()) {
        const qint64 left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                .count();
        if (left <= 0 || pause->Acquire(int(std::min(left, PauseSliceMs))))
            break;
    }
    std::lock_guard lock(m_pauseMutex);
    m_pause.reset();
}

/*
 * Moves reports from the link device into the store's current record and on to the tuning page,
 * and holds the main thread's half of that exchange. The worker repeats AcquisitionPass until
 * stopRequest is 1 and hands byte modes and notices over through the frame's messages, which
 * PumpWorkerMessages takes out and acts on. The two sides also share the acquire flag, stopRequest
 * and threadEnded, and StopAcquisition keeps pumping until the worker has set the last of these.
 */
#include "core/acquisition.h"

#include "core/main_frame.h"

#include <chrono>
#include <thread>

namespace touchtool {

// How often the main thread looks at the worker's end while it stops it.
constexpr int kStopWaitMs = 50;

// The worker goes on at once; a notice while another is open is dropped (its cause raises it
// again on a later report).
static void Notify(CTouchDataStore &store, const WorkerNotice &notice) { store.owner->messages.ShowNotice(notice); }

PassOutcome AcquisitionPass(CTouchDataStore &store, CHidDevice &device, const AcquisitionLimits &limits) {
    CMainFrame &frame = *store.owner;
    if (!frame.acquire) return PassOutcome::kIdle;
    if (store.mode != 1) return PassOutcome::kNext;
    TuningBars *page = frame.tuningPage;
    if (!page) return PassOutcome::kIdle;
    // Zeroing the count makes the first reports of the new connection announce the byte mode
    // again. This pass only connects; reading starts with a later one.
    if (!device.IsConnected()) {
        frame.modeMessageCount = 0;
        if (page->ShownChannels() > 0) page->SetChannelCount(0, store.thresholdsLocked != 0);
        device.Connect();
        if (device.HasModel()) device.StartStream();
        store.Advance();
        return PassOutcome::kNext;
    }
    if (!store.HasRecords() && !store.Allocate(kTouchRecordCount)) {
        Notify(store, {"MEMORY_ALLOCATE", kMemoryAllocateFailed, frame.Text("ID_WIN_TITLE"), NoticeIcon::Error});
        return PassOutcome::kNext;
    }
    uint8_t report[kReportBytes];
    TransferResult read = device.isStreamModel ? device.ReadData(report, kReportBytes)
                                               : device.RequestReports(report, kReportBytes, false);
    // A failed read drops the connection, so the next pass connects afresh; a timeout below keeps
    // it and just tries again.
    if (read == TransferResult::kFailed) {
        device.Disconnect();
        return PassOutcome::kNext;
    }
    if (read == TransferResult::kTimedOut) return PassOutcome::kNext;
    store.StoreReport(report);
    ++store.reportsRead;
    if (frame.modeMessageCount < kModeMessageReports) {
        ++frame.modeMessageCount;
        // A clear bit means single byte. The page's field is set here at once because DecodeRecord
        // below depends on it, while the main thread learns of it by message.
        int single = (report[kModeByteOffset] & kDoubleByteBit) == 0 ? 1 : 0;
        page->singleByteMode = single;
        frame.messages.PostByteMode(single);
    }
    // Reports that are not yet stable or cannot be decoded are read again into the same record.
    if (store.DecodeRecord(page->singleByteMode != 0) < 0) return PassOutcome::kNext;
    if (page->OneChannelLess() && store.channelCount > 0) --store.channelCount;
    int values[kRecordChannels];
    store.CurrentValues(values);
    // Every channel of the record is checked, not only the shown ones. A value equal to the
    // maximum passes; one above it ends the pass before the page sees the values and before
    // Advance.
    for (int v : values)
        if (v > limits.maxValue) {
            Notify(store, {"T_OVERFLOW", frame.Text("T_OVERFLOW"), frame.Text("ID_WIN_TITLE"), NoticeIcon::Error});
            return PassOutcome::kNext;
        }
    int count = store.channelCount;
    if (count != page->ShownChannels()) page->SetChannelCount(count, store.thresholdsLocked != 0);
    if (!page->TakeValues(values, count, limits).empty())
        Notify(store, {"T_WARNING", frame.Text("T_WARNING"), std::string(), NoticeIcon::Warning});
    store.Advance();
    return PassOutcome::kNext;
}

void AcquisitionThread(CTouchDataStore &store, CHidDevice &device) {
    store.threadEnded = 0;
    const CTextTable &texts = store.owner->texts;
    // Read once per start of the worker, so changed limits take effect at its next start.
    AcquisitionLimits limits{GetLangValue(texts, "V_MAX_VALUE"), GetLangValue(texts, "V_WARNING")};
    while (store.stopRequest != 1) {
        if (AcquisitionPass(store, device, limits) != PassOutcome::kIdle) continue;
        // The 200 ms wait is cut into four sleeps of 50 ms, so a stop request is noticed within
        // about one slice.
        for (int waited = 0; waited < kAcquisitionIdleMs && store.stopRequest != 1; waited += kStopWaitMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(kStopWaitMs));
    }
    // Has to stay the last statement, as StopAcquisition stops waiting once it sees this.
    store.threadEnded = 1;
}

void CMainFrame::OnByteMode(int lParam) {
    TuningBars *page = tuningPage;
    if (!page) return;
    // The argument is inverted: 1 from the worker means single byte and becomes SetByteMode(0).
    // Other values are ignored.
    if (lParam == 0)
        page->SetByteMode(1);
    else if (lParam == 1)
        page->SetByteMode(0);
}

bool CMainFrame::PumpWorkerMessages(int waitMs) {
    FrameMessage m;
    if (!messages.Take(m, waitMs)) return false;
    if (m.kind == FrameMessage::Kind::ByteMode) {
        OnByteMode(m.byteModeParam);
    } else if (m.kind == FrameMessage::Kind::Update) {
        OnUpdateReply(m.update);
    } else {
        ui.Notify(m.notice.id, m.notice.text, m.notice.caption, m.notice.icon);
        messages.NoticeShown();
    }
    return true;
}

void ResumeLinkStream(const CMainFrame &frame, CHidDevice *device) {
    if (!frame.acquire && device && device->IsConnected() && device->HasModel()) device->StartStream();
}

void PauseLinkStream(CMainFrame &frame, CHidDevice *device) {
    if (!device || !device->IsConnected()) return;
    // Cleared before the stream stops, so a pass that starts from now on goes idle instead of
    // reading.
    frame.acquire = 0;
    if (device->HasModel()) device->StopStream();
}

void CMainFrame::StopAcquisition(CTouchDataStore &store, CHidDevice &device) {
    PauseLinkStream(*this, &device);
    store.stopRequest = 1;
    messages.WithdrawNotices();
    while (!store.threadEnded) PumpWorkerMessages(kStopWaitMs);
}

} // namespace touchtool

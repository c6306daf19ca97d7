// The target session's opening and closing as the host interface needs them: the board connected
// with the session's buffers, the project image prepared, and the session closed again. Erase and
// download through the host interface come with the download flow; until then they refuse.
#include "context/jorv_info.h"
#include "emulink/driver_router.h"

namespace {
constexpr int kStepDone = 0, kStepFailed = 1;
}

int CJorvInfo::InitTarget() {
    if (m_bInitFailed) return kStepFailed;
    m_SharedState.SetState(m_bToolMode ? QUELLIN_WRITER_OR_TOOL : QUELLIN_IDE_DEBUGGING);
    m_bTargetReady = false;
    AllocateProgramBuffers();
    if (!m_pJvDriver || m_pJvDriver->API_JV4410_Init(true) != 0) {
        m_Reporter.Print("Initial target failed ! Please recheck target board. \n");
        if (m_pJvDriver) m_pJvDriver->state._gEVMode = eNoMode;
        return kStepFailed;
    }
    return kStepDone;
}

bool CJorvInfo::PrepareImage() { return m_FlashCtrl.LoadHexAndNMI2K(m_strMakeFromPath); }

static constexpr const char *kNoDownloadFlow = "This driver build has no download flow.";

int CJorvInfo::InitDevFlash() {
    ShowMessage(kNoDownloadFlow);
    return kStepFailed;
}

int CJorvInfo::FlashLoad() {
    ShowMessage(kNoDownloadFlow);
    StopTarget();
    return kStepFailed;
}

void CJorvInfo::StopTarget() {
    if (!_pROMBuf.empty() && m_pJvDriver) m_pJvDriver->API_JV4410_StopTarget();
    FreeProgramBuffers();
    m_Reporter.StopProgress();
    m_SharedState.SetState(QUELLIN_STOPPED);
}

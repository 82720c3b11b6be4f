#include "framework/thread.h"

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

CWinThread::~CWinThread() {
    // Closing the handle joins the thread, unless this is its own auto-deleting object.
    if (m_hThread != nullptr) CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize,
                              LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    if (dwCreateFlags != 0 || m_hThread != nullptr || m_pfnThreadProc == nullptr) return FALSE;
    std::lock_guard<std::mutex> started(m_startLock);  // m_hThread is set before the procedure runs
    m_hThread = ::CreateThread(lpSecurityAttrs, nStackSize, &CWinThread::Trampoline, this, 0,
                               nullptr);
    return m_hThread != nullptr;
}

BOOL CWinThread::GetExitCodeThread(LPDWORD lpExitCode) const {
    if (lpExitCode == nullptr || m_hThread == nullptr) return FALSE;
    return ::GetExitCodeThread(m_hThread, lpExitCode);
}

DWORD WINAPI CWinThread::Trampoline(LPVOID param) {
    auto* self = static_cast<CWinThread*>(param);
    { std::lock_guard<std::mutex> started(self->m_startLock); }
    const UINT code = self->m_pfnThreadProc(self->m_pThreadParams);
    // Nobody waits on an auto-deleting thread's object: it deletes itself here, and its
    // handle is signalled when this function has returned.
    if (self->m_bAutoDelete) delete self;
    return code;
}

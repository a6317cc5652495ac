#include "study/video/VideoWriter.h"

#include <algorithm>

#include "frame/Management.h"

CVideoWriter::~CVideoWriter() {
  std::string strIgnored;
  if (writerThread.joinable()) Close(&strIgnored);
}

long CVideoWriter::Open(const SVideoSetup& setup, std::string* pProblem) {
  const long lResult = encoder.Open(setup, pProblem);
  if (lResult != ERR_NOERROR) return lResult;
  writerThread = std::thread([this] { EncodeQueued(); });
  return ERR_NOERROR;
}

bool CVideoWriter::AddFrame(const uint32_t* pPixels) {
  std::vector<uint8_t> vPicture;
  {
    std::lock_guard<std::mutex> lock(mtxQueue);
    if (!vFree.empty()) {
      vPicture.swap(vFree.back());
      vFree.pop_back();
    }
  }
  // Prepared outside the lock: the encoder goes on meanwhile.
  encoder.Prepare(pPixels, &vPicture);
  const bool bAdded = AddPrepared(&vPicture);
  std::lock_guard<std::mutex> lock(mtxQueue);
  if (vPicture.capacity() > 0) vFree.push_back(std::move(vPicture));
  return bAdded;
}

bool CVideoWriter::AddPrepared(std::vector<uint8_t>* pPrepared) {
  {
    std::unique_lock<std::mutex> lock(mtxQueue);
    cvFree.wait(lock, [this] { return vQueued.size() < QUEUE_LENGTH || bFailed.load(); });
    if (bFailed.load()) return false;
    vQueued.push_back(std::move(*pPrepared));
    pPrepared->clear();
    if (!vFree.empty()) {
      pPrepared->swap(vFree.back());
      vFree.pop_back();
    }
  }
  cvQueued.notify_one();
  return true;
}

// The writer's thread: encodes the queued pictures in order until the end is asked for and the
// queue is empty, or a write fails.
void CVideoWriter::EncodeQueued() {
  std::string strFailure;
  for (;;) {
    std::vector<uint8_t> vPicture;
    {
      std::unique_lock<std::mutex> lock(mtxQueue);
      cvQueued.wait(lock, [this] { return !vQueued.empty() || bClosing; });
      if (vQueued.empty()) break;
      vPicture.swap(vQueued.front());
      vQueued.pop_front();
    }
    const bool bOk = encoder.Encode(vPicture.empty() ? nullptr : vPicture.data(), &strFailure);
    {
      std::lock_guard<std::mutex> lock(mtxQueue);
      vFree.push_back(std::move(vPicture));
      if (!bOk) {
        strProblem = strFailure;
        bFailed.store(true);
        vQueued.clear();
      }
    }
    cvFree.notify_all();
    if (!bOk) return;
    u64Written.fetch_add(1);
  }
  // A file that failed is not ended: there is nothing more it could take.
  if (!encoder.Close(&strFailure)) {
    std::lock_guard<std::mutex> lock(mtxQueue);
    strProblem = strFailure;
    bFailed.store(true);
  }
}

long CVideoWriter::Close(std::string* pProblem) {
  if (!writerThread.joinable()) return ERR_NOERROR;
  {
    std::lock_guard<std::mutex> lock(mtxQueue);
    bClosing = true;
  }
  cvQueued.notify_one();
  writerThread.join();
  std::lock_guard<std::mutex> lock(mtxQueue);
  if (!bFailed.load()) return ERR_NOERROR;
  *pProblem = strProblem;
  return STUDY_FILE_WRITE;
}

std::string CVideoWriter::Problem() {
  std::lock_guard<std::mutex> lock(mtxQueue);
  return strProblem;
}

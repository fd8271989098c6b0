// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/Globals.h"
#include "engine/MyParser.h"

class ElemList;
struct sElemList;

// A download worker: takes the first open element of the shared list, fetches it, parses it
// when it is an HTML page and marks it, for as long as its run flag is set. Owned by its
// document, which joins the thread before it frees the list.
class OneThread {
  public:
    OneThread() = default;
    virtual ~OneThread();
    OneThread(const OneThread&) = delete;
    OneThread& operator=(const OneThread&) = delete;

    // Starts the thread running InitInstance. Throws std::system_error when no thread could
    // be created.
    void Start();
    // Blocks until the thread has ended.
    void Join();
    // Makes the loop end after the current step even while the run flag is set, as it may be
    // again by a restart; a stop asks this, and the owner before joining.
    void RequestStop() { m_stop = true; }
    bool Finished() const { return m_finished->load(); }
    // Set once the thread has left its loop; outlives the worker, so that its successor can
    // wait for it even after the worker itself has gone.
    std::shared_ptr<const std::atomic<bool>> FinishedFlag() const { return m_finished; }
    // Walks of the list completed since the thread started; the CLI's end test wants every
    // worker to have looked at the list at least once, not to have slept out its idle wait.
    int Walks() const { return m_walks.load(); }
    // True while the worker waits out a start delay above 0, before its loop.
    bool AwaitingTurn() const { return m_StartDelay.count() > 0 && !m_turnCame.load(); }
    // True from taking an element to marking it; both happen under ElementLock, so a reader
    // holding the lock sees the element's references already appended once this is false.
    bool HoldsElement() const { return m_holding.load(); }

    // The worker's whole life; returns 0 when the loop ends.
    int InitInstance();
    // One step: take, fetch, parse, mark.
    virtual void ProcessNext();

    MyParser m_Parser;
    ElemList* m_pElements = nullptr;
    std::string m_Folder;    // the download folder, ending in '/'
    std::string m_StartUrl;  // worker 0 of a list with fewer than two elements only
    // Waited on the worker's own thread before its loop: the workers of a start begin spaced
    // without holding up the thread that starts them.
    std::chrono::milliseconds m_StartDelay{0};
    // The loop runs while this is 1: the document's own flag, or the process-wide one.
    const std::atomic<int>* m_pRunning = &DownloadRunning;
    // The worker of the same index of an earlier start, still finishing its element: this
    // one enters its loop only after that one has left its own, so that an index never has
    // two workers. Null when there is none.
    std::shared_ptr<const std::atomic<bool>> m_pPredecessorDone;

  private:
    bool KeepGoing() const;
    void WaitStartDelay();
    void WaitForPredecessor();
    // Under ElementLock: the next element this worker may take; server receives its key.
    sElemList* Take(std::string& server);
    // After a take (server "" when none): the worker's place moves to that server.
    void MovePlace(const std::string& server);

    std::string m_heldServer;  // the server this worker holds a place on ("MaxPerServer")
    std::shared_ptr<std::atomic<bool>> m_finished = std::make_shared<std::atomic<bool>>(false);
    std::atomic<int> m_walks{0};
    std::atomic<bool> m_turnCame{false};
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

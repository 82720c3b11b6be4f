// The one handle table behind every kind of handle.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "winapi/impl/handle_table.h"
#include "winapi/windows.h"

namespace {

using winapi::HandleTable;
using winapi::KernelObject;

// Test object that counts its OnClose calls through an optional pointer; with no pointer a close
// still happens but nothing is counted.
struct Thing : KernelObject {
    explicit Thing(int* closes = nullptr) : closes(closes) {}
    void OnClose() override {
        if (closes) ++*closes;
    }
    int* closes;
};

// A second kind of object, used to show that a lookup for one kind never returns an object of
// another kind.
struct Other : KernelObject {};

// Reports that CloseHandle may not close it, so the test can check that CloseHandle refuses it and
// leaves it in the table.
struct Unclosable : KernelObject {
    bool ClosableByCloseHandle() const override { return false; }
};

TEST(HandleTable, FindsByKindAndForgetsOnRemove) {
    int closes = 0;
    // Counts are compared with this starting value because every test shares the one table.
    size_t before = HandleTable::Count();
    HANDLE h = HandleTable::Add(std::make_shared<Thing>(&closes));
    EXPECT_NE(h, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(HandleTable::Count(), before + 1);
    EXPECT_NE(HandleTable::Find<Thing>(h), nullptr);
    EXPECT_EQ(HandleTable::Find<Other>(h), nullptr);  // another kind is not handed out
    // Remove hands back the object, and by then its OnClose has run once; a second Remove of the
    // same handle returns null and adds no close.
    EXPECT_NE(HandleTable::Remove(h), nullptr);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(HandleTable::Find(h), nullptr);
    EXPECT_EQ(HandleTable::Remove(h), nullptr);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(HandleTable::Count(), before);
}

TEST(HandleTable, ValuesAreNeverReused) {
    HANDLE first = HandleTable::Add(std::make_shared<Thing>());
    HandleTable::Remove(first);
    HANDLE second = HandleTable::Add(std::make_shared<Thing>());
    // A value freed by Remove must not come back from the next Add, so a stale handle cannot reach
    // a newer object.
    EXPECT_NE(first, second);
    EXPECT_EQ(HandleTable::Find(first), nullptr);
    HandleTable::Remove(second);
}

TEST(HandleTable, CloseHandleClosesOnlyWhatItMay) {
    HANDLE h = HandleTable::Add(std::make_shared<Thing>());
    HANDLE u = HandleTable::Add(std::make_shared<Unclosable>());
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h));
    // Closing an already closed handle fails with ERROR_INVALID_HANDLE, the same error as for a
    // handle that may not be closed.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(u));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_NE(HandleTable::Find(u), nullptr);
    HandleTable::Remove(u);
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

TEST(HandleTable, ManyThreadsAddAndRemoveAtOnce) {
    const int kThreads = 4, kEach = 500;
    std::vector<std::vector<HANDLE>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i) {
                HANDLE h = HandleTable::Add(std::make_shared<Thing>());
                made[t].push_back(h);
                // Odd i is removed at once, so each thread leaves only its even-indexed handles
                // live; the check after the join relies on that parity.
                if (i % 2) HandleTable::Remove(h);
            }
        });
    for (auto& t : threads) t.join();
    std::set<HANDLE> distinct;
    for (auto& list : made)
        for (HANDLE h : list) distinct.insert(h);
    // 4 threads times 500 adds gives 2000 values, and all of them must differ whether or not they
    // were removed in the meantime.
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads * kEach));
    for (auto& list : made)
        for (size_t i = 0; i < list.size(); ++i) {
            // Parity of the index tells which handles must still be found: even i stays, odd i was
            // removed in the thread.
            EXPECT_EQ(HandleTable::Find(list[i]) != nullptr, i % 2 == 0);
            HandleTable::Remove(list[i]);
        }
}

TEST(LastError, EachThreadHasItsOwn) {
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD seenThere = 1;
    std::thread([&] {
        seenThere = GetLastError();
        SetLastError(ERROR_GEN_FAILURE);
    }).join();
    // The new thread starts at ERROR_SUCCESS, not at the value set here, and its own SetLastError
    // does not reach this thread.
    EXPECT_EQ(seenThere, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace

/** @file look_ahead.cpp The look-ahead's lines and their shares. */
#include "simulation/look_ahead.h"

#include <algorithm>

namespace LookAheadImpl {

constexpr uintptr_t Line = 64;

// The look-ahead of the frame running on this thread; a car placed outside a frame finds none.
thread_local TLookAhead *InScope = nullptr;

} // namespace LookAheadImpl

void TLookAhead::Note(const void *p, size_t bytes)
{
    using LookAheadImpl::Line;
    if (bytes == 0)
        return;
    const uintptr_t first = reinterpret_cast<uintptr_t>(p) & ~(Line - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(p) + bytes - 1) & ~(Line - 1);
    for (uintptr_t line = first; line <= last; line += Line)
        Lines.push_back(line);
}

void TLookAhead::Spread(int32_t shares)
{
    Share = shares > 0 ? (Waiting() + size_t(shares) - 1) / size_t(shares) : Waiting();
}

void TLookAhead::AskShare()
{
    const size_t end = Next + std::min(Share, Waiting());
    for (; Next < end; ++Next)
        __builtin_prefetch(reinterpret_cast<const void *>(Lines[Next]));
}

void TLookAhead::AskRest()
{
    Share = Waiting();
    AskShare();
    Forget();
}

void TLookAhead::Forget()
{
    Lines.clear();
    Next = 0;
    Share = 0;
}

TLookAheadScope::TLookAheadScope(TLookAhead &ahead) : Outer(LookAheadImpl::InScope)
{
    LookAheadImpl::InScope = &ahead;
}

TLookAheadScope::~TLookAheadScope()
{
    LookAheadImpl::InScope = Outer;
}

void AskLookAheadShare()
{
    if (TLookAhead *ahead = LookAheadImpl::InScope)
        ahead->AskShare();
}

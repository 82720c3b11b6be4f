// Events behind CreateEventA handles, and thread handles, which are waited on the same way.
#pragma once

#include "machine/event.h"
#include "winapi/impl/handle_table.h"

namespace winapi {

class EventObject : public KernelObject, public machine::Event {
  public:
    using machine::Event::Event;
    void OnClose() override { MarkClosed(); }
};

}  // namespace winapi

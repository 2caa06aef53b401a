#pragma once

#include "link/forwarding_links.h"

namespace mv4700::testing {

using mv4700::ForwardingHid;
using mv4700::ForwardingSerial;

}  // namespace mv4700::testing

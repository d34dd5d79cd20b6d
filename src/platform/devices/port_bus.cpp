#include "platform/devices/port_bus.h"

#include <algorithm>
#include <vector>

#include "platform/devices/internal.h"
#include "platform/devices/port_trace.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace pc {
namespace {

struct Claim {
  std::uint16_t first, last;
  PortDevice* device;
};

std::vector<Claim> claims;
bool tracing = false;
std::vector<PortAccess> trace;
int lastStatusPort = -1;
std::uint8_t lastStatusValue = 0;

PortDevice* DeviceAt(std::uint16_t port) {
  for (auto claim = claims.rbegin(); claim != claims.rend(); ++claim)
    if (port >= claim->first && port <= claim->last) return claim->device;
  return nullptr;
}

}  // namespace

void AttachPorts(std::uint16_t first, std::uint16_t last, PortDevice& device) {
  claims.push_back({first, last, &device});
}

void DetachPorts(const PortDevice& device) {
  claims.erase(std::remove_if(
                   claims.begin(), claims.end(),
                   [&](const Claim& claim) { return claim.device == &device; }),
               claims.end());
}

void ResetPortBus() {
  claims.clear();
  lastStatusPort = -1;
  TracePorts(false);
}

void TracePorts(bool on) {
  tracing = on;
  trace.clear();
}

const std::vector<PortAccess>& TracedPorts() { return trace; }

std::uint8_t InPort(std::uint16_t port) {
  // A status read may wait inside the device; the trace keeps the moment
  // the read began.
  const std::int64_t atMicros = host::NowMicros();
  PortDevice* device = DeviceAt(port);
  const std::uint8_t value = device ? device->Read(port) : 0xFF;
  if (tracing) trace.push_back({false, port, value, atMicros});
  return value;
}

void OutPort(std::uint16_t port, std::uint8_t value) {
  if (tracing) trace.push_back({true, port, value, host::NowMicros()});
  if (PortDevice* device = DeviceAt(port)) device->Write(port, value);
}

std::uint8_t StatusWaitPoint(std::uint16_t port, std::uint8_t value,
                             std::int64_t nextChangeMicros) {
  // A run is the same port read with the same value. Its first read returns
  // at once; a repeated one may sleep until the device changes by itself.
  if (port != lastStatusPort || value != lastStatusValue) ResetRepeats();
  lastStatusPort = port;
  lastStatusValue = value;
  const int repeats = CountRepeat(Poller::Port);
  const std::int64_t now = host::NowMicros();
  host::Wait(host::WaitKind::Device,
             repeats == 0 ? now : std::max(nextChangeMicros, now), repeats);
  return value;
}

}  // namespace pc

/*
 * Keeps one set of DMA controllers, two interrupt controllers and a sound card, which is rebuilt
 * as a whole for each setup and then read for its state.
 */
#include "platform/devices/sound_devices.h"

#include <optional>

#include "platform/devices/dma.h"
#include "platform/devices/internal.h"
#include "platform/devices/interrupt_controller.h"
#include "platform/devices/port_bus.h"
#include "platform/devices/sound_blaster.h"

namespace pc {
namespace {

constexpr std::uint16_t kFirstInterruptController = 0x20;
constexpr std::uint16_t kSecondInterruptController = 0xA0;

std::optional<DmaControllers> dma;
std::optional<InterruptController> firstPic, secondPic;
std::optional<SoundBlaster> card;

}  // namespace

void SetUpSoundCard(const SoundCardSetup& setup) {
  // emplace destroys the old device, so each one present is detached from the ports first.
  if (card) DetachPorts(*card);
  if (secondPic) DetachPorts(*secondPic);
  if (firstPic) DetachPorts(*firstPic);
  if (dma) DetachPorts(*dma);
  dma.emplace().Attach();
  firstPic.emplace(kFirstInterruptController).Attach();
  secondPic.emplace(kSecondInterruptController).Attach();
  // The card is built on the new DMA controllers, so they must exist by now. The mask keeps the
  // channel within 0 to 3: 5 becomes 1.
  card.emplace(*dma, setup.basePort, setup.dmaChannel & 3).Attach();
}

void ResetSoundDevices() { SetUpSoundCard({}); }

SoundCardState ReadSoundCardState() {
  if (!card) return {};
  return {card->SpeakerOn(),        card->Stereo(),
          card->InterruptPending(), card->TimeConstant(),
          card->MasterVolume(),     firstPic->EndOfInterrupts()};
}

}  // namespace pc

// Card construction: one class per family, attached to the bus's memory and ports.
#include "pc/video/adapter.h"

#include "pc/video/cga.h"
#include "pc/video/ega_vga.h"
#include "pc/video/mcga.h"
#include "pc/video/mono.h"
#include "pc/video/plain.h"

namespace lumi::pc {

// Builds the card class that serves the requested kind and attaches it to the bus before returning
// it. Kinds that share a class are told apart by the spec passed to its constructor. The bus is
// given plain pointers, while ownership goes to the caller.
std::unique_ptr<Adapter> makeAdapter(Bus& bus, const AdapterSpec& build) {
  std::unique_ptr<Adapter> card;
  switch (build.kind) {
    case CardKind::Mda:
    case CardKind::Hercules:
    case CardKind::HerculesPlus:
    case CardKind::InColor:
      card = std::make_unique<MonoCard>(bus, build);
      break;
    case CardKind::Cga:
    case CardKind::PcJr:
      card = std::make_unique<CgaCard>(bus, build);
      break;
    case CardKind::Ega:
    case CardKind::Vga:
      card = std::make_unique<EgaVgaCard>(bus, build);
      break;
    case CardKind::Mcga:
      card = std::make_unique<McgaCard>(bus, build);
      break;
    case CardKind::Plain:
      card = std::make_unique<PlainCard>(bus, build);
      break;
  }
  // A new CardKind needs a case above: the switch has no default, so card would still be null
  // here.
  bus.attachMemory(card.get());
  bus.attachPorts(card.get());
  return card;
}

}  // namespace lumi::pc

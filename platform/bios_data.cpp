// The machine record and its fixed parts: power-on state, the BIOS data area, the
// equipment word, video memory, I/O ports and the interrupt flag.
#include <cstring>

#include "platform/bios.h"
#include "platform/machine.h"

Machine machine;

// Equipment word without the video bits: one floppy drive, one serial port, one printer.
constexpr uint16_t equipment_base = 0x4201;

// Reads a data area word, little-endian.
uint16_t bda_word(uint16_t offset) {
  if (offset >= 255) return 0;
  return uint16_t(machine.data_area[offset] | machine.data_area[offset + 1] << 8);
}

// Writes a data area word, little-endian.
void set_bda_word(uint16_t offset, uint16_t value) {
  if (offset >= 255) return;
  machine.data_area[offset] = uint8_t(value);
  machine.data_area[offset + 1] = uint8_t(value >> 8);
}

// Power-on state: the adapter's text mode with the font and scan lines that give the
// rows asked for (the largest the adapter can show that is not more), as the start-up
// code of a program finds it after DOS has set the screen up.
void machine_reset(AdapterKind kind, int rows) {
  std::memset(&machine, 0, sizeof machine);
  machine.kind = kind;
  machine.interrupts_enabled = true;
  bool mono = kind == AdapterKind::mono;
  set_bda_word(bda_equipment, uint16_t(equipment_base | (mono ? 0x30 : 0x20)));
  if (kind == AdapterKind::vga) {
    machine.data_area[bda_ega_switches] = 0xF9;
    machine.data_area[bda_vga_flags] = 0x11;
  } else if (kind == AdapterKind::ega) {
    machine.data_area[bda_ega_switches] = 0x09;
  }
  machine.scan_lines = default_scan_lines(kind);
  machine.next_scan_lines = machine.scan_lines;
  if (kind == AdapterKind::vga && rows >= 43) {
    machine.next_scan_lines = rows >= 50 ? 400 : 350;
  }
  bios_set_mode(mono ? 7 : 3);
  if ((kind == AdapterKind::vga || kind == AdapterKind::ega) && rows >= 43) {
    bios_load_rom_font(0x12, 0);
    bios_set_cursor_type(6, 7);
  }
  machine.counters = PcTestCounters{};
}

// The equipment word as the BIOS keeps it at 0x40:0x10.
uint16_t bios_equipment_word() { return bda_word(bda_equipment); }

// Bytes and words of the data area; offsets past it read 0.
uint8_t bios_data_byte(uint16_t offset) { return offset < 256 ? machine.data_area[offset] : 0; }

uint16_t bios_data_word(uint16_t offset) { return bda_word(offset); }

// Both text segments have memory behind them; the front shows the one the mode uses.
uint8_t* video_memory(uint16_t segment) {
  return segment == 0xB000 ? machine.mono_memory : machine.colour_memory;
}

// The CRT controller's port base on this adapter: 0x3D4 colour, 0x3B4 monochrome.
static uint16_t crtc_base() { return bda_word(bda_crtc_port); }

// Status port (base + 6): bit 0 (display enable / horizontal retrace) and bit 3
// (vertical retrace) flip on every read, so a program that waits for either edge
// never waits long. The CRTC data port reads the selected register.
uint8_t port_in(uint16_t port) {
  uint16_t base = crtc_base();
  if (port == base + 6) {
    machine.retrace ^= 1;
    return uint8_t(machine.retrace ? 0x09 : 0x00);
  }
  if (port == base + 1) return machine.crtc[machine.crtc_index & 31];
  return 0xFF;
}

// CRTC index and data ports of this adapter, and its mode control register (base + 4,
// whose bit 5 switches blinking, as the BIOS copy at 0x40:0x65 records); other ports
// have nothing behind them.
void port_out(uint16_t port, uint8_t value) {
  uint16_t base = crtc_base();
  if (port == base) {
    machine.crtc_index = value;
  } else if (port == base + 1) {
    machine.crtc[machine.crtc_index & 31] = value;
  } else if (port == base + 4) {
    machine.data_area[bda_mode_select] = value;
  }
}

// CLI and STI: nothing interrupts the emulated PC, so they only set and count the flag.
void disable_interrupts() {
  machine.interrupts_enabled = false;
  machine.counters.cli++;
}

void enable_interrupts() {
  machine.interrupts_enabled = true;
  machine.counters.sti++;
}

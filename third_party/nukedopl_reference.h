// The Nuked OPL3 core as Debian ships it, built as kx_fm_reference with its
// functions renamed, beside the patched core the programs use (OPL3_*,
// declared by nukedopl.h).
#pragma once

extern "C" {
#include <adplug/nukedopl.h>

void reference_OPL3_Reset(opl3_chip *chip, Bit32u samplerate);
void reference_OPL3_WriteRegBuffered(opl3_chip *chip, Bit16u reg, Bit8u v);
void reference_OPL3_GenerateStream(opl3_chip *chip, Bit16s *sndptr, Bit32u numsamples);
}

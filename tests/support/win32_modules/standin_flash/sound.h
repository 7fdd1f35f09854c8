#pragma once

// The control's sound: a tenth of a second of a 441 Hz square tone through the wave output, once
// as 16-bit signed samples and once as 8-bit unsigned ones, each on a device of its own format.
namespace standin {

void PlayTones();

}  // namespace standin

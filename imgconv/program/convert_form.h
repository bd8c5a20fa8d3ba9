// The conversion form: the user picks the direction (TGA to 6RN or back), an
// input file or a numbered series, the output name and variant, and the
// batch then converts file after file.
#pragma once

#include <string_view>

#include "imgconv/conv/conversion_ui.h"
#include "imgconv/shell/settings.h"

namespace imgconv {

// Shows the form until OK or Cancel, then runs the batch on OK. With
// `confirm` each file is asked for first. The directories are cut to 128
// characters; the series is looked for in the image path.
void ConvertForm(Settings& settings, ConversionUi& ui, bool confirm,
                 std::string_view inputDirectory, std::string_view outputDirectory);

}  // namespace imgconv

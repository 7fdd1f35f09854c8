#pragma once

namespace app {

/// The command-line option that prints the game definition instead of starting the game.
inline constexpr char kGameDefinitionOption[] = "--game-definition";

/// Writes the game definition the program carries (packaging/game-definition.xml, the resource
/// "__GDF_XML") to standard output, as it is; 0 when it was written whole, else 1.
int PrintGameDefinition();

}  // namespace app

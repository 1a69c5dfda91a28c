#!/bin/sh
# Runs Stonewick in the player's own data folder, where level.dat, options.txt
# and screenshots/ live, with the installed resources reachable from it as
# resources/: the game finds everything where it would in the repository.
set -e
here=$(dirname "$(readlink -f "$0")")
prefix=$(dirname "$here")
data=${XDG_DATA_HOME:-$HOME/.local/share}/stonewick
mkdir -p "$data/screenshots"
# A resources folder of the player's own is left alone; our link is renewed.
if [ -L "$data/resources" ] || [ ! -e "$data/resources" ]; then
  ln -sfn "$prefix/share/stonewick/resources" "$data/resources"
fi
cd "$data"
exec "$prefix/lib/stonewick/stonewick" "$@"

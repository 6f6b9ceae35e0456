#!/usr/bin/env bash
# Rewrites resources/resources.qrc from the files present: run after adding an icon, a font or a logo.
set -euo pipefail
cd "$(dirname "$0")/.."
{
    echo '<!DOCTYPE RCC>'
    echo '<RCC version="1.0">'
    echo '  <qresource prefix="/">'
    echo '    <file>update-key.pub.b64</file>'
    for f in fonts/*.ttf logos/*.svg icons/app/*.png theme/*.qss icons/*.svg; do
        echo "    <file>$f</file>"
    done
    echo '  </qresource>'
    echo '</RCC>'
} > resources.qrc
echo "resources.qrc: $(grep -c '<file>' resources.qrc) files"

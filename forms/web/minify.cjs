// SPDX-License-Identifier: GPL-3.0-or-later
// Minifies the page's scripts in place with Debian's terser: every byte crosses the network.
//   node minify.cjs FILE...
const { minify } = require('terser');
const fs = require('fs');

(async () => {
  for (const file of process.argv.slice(2)) {
    const result = await minify(fs.readFileSync(file, 'utf8'), {
      ecma: 2020,
      compress: { passes: 2 },
      mangle: true,
      format: { comments: /SPDX-License-Identifier/ },
    });
    fs.writeFileSync(file, result.code);
  }
})().catch((error) => {
  console.error(`minify: ${error.message}`);
  process.exit(1);
});

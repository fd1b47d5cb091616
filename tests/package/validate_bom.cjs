// Validates each CycloneDX document named on the command line against the
// CycloneDX 1.5 JSON schema (strict: no properties the schema does not
// know), with CycloneDX's own library, which scripts/setup installs into the
// folder that NEMORA_CYCLONEDX_DIR names.
const path = require('path');
const fs = require('fs');
const { Validation } = require(path.join(process.env.NEMORA_CYCLONEDX_DIR, 'node_modules',
                                         '@cyclonedx', 'cyclonedx-library'));
// The library names its schema versions by their numbers.
const kVersion = '1.5';

(async () => {
  const validator = new Validation.JsonStrictValidator(kVersion);
  let failed = false;
  for (const file of process.argv.slice(2)) {
    const errors = await validator.validate(fs.readFileSync(file, 'utf8'));
    if (errors === null) {
      console.log(`valid CycloneDX 1.5: ${path.basename(file)}`);
    } else {
      console.log(`not valid CycloneDX 1.5: ${path.basename(file)}: ${JSON.stringify(errors, null, 1)}`);
      failed = true;
    }
  }
  process.exit(failed ? 1 : 0);
})().catch((error) => { console.error(error); process.exit(2); });

<?xml version="1.0" encoding="UTF-8"?>
<!--
  INVENTORYMIGRATE: converts the measurement inventory of a data file written by
  an older release, with its per-item tables, into the current tables _ballast,
  _solid and _tank.

  The stylesheet starts at the INVENTORY element of the document's INPUT (the
  document element itself, or its first INPUT child); the INPUT fields
  Inv_Active and J are read from that INPUT. The result is the new INVENTORY element.

  The program applies it to the INPUT it has just migrated with
  DATAFIELDSMIGRATE, as the document element of a small document of its own.
  Converted rows are written directly (literal fields with their values
  computed in place), without named templates and their parameters.

  Whitespace-only text nodes of this stylesheet may be dropped when it is read
  from the catalogue: every literal blank is written inside an XPath string.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <!-- The values of the INPUT fields Inv_Active and J. The program passes
       them, which spares searching the fields; run on its own the stylesheet
       reads them itself. -->
  <xsl:param name="invactivevalue" select="string((/INPUT | /*/INPUT)[1]/FIELD[@fieldname = 'Inv_Active']/@value)"/>
  <xsl:param name="jvalue" select="string((/INPUT | /*/INPUT)[1]/FIELD[@fieldname = 'J']/@value)"/>

  <xsl:template match="/">
    <xsl:apply-templates select="(/INPUT | /*/INPUT)[1]/INVENTORY[1]"/>
  </xsl:template>

  <xsl:template match="INVENTORY">
    <!-- Older files switched the deductible inventory on and off as a whole;
         the water ballast and the super-yacht tables always counted. -->
    <xsl:variable name="invactive" select="number($invactivevalue) = 1"/>
    <!-- Deck gear and forward items were taken to sit at the foot of the
         forestay: J, or 0 when the file has none. -->
    <xsl:variable name="lcgJ" select="concat(substring('0', 1, number($jvalue = '')), $jvalue)"/>

    <INVENTORY>
      <INVITEM InvCode="_ballast">
        <xsl:copy-of select="INVITEM[@InvCode = '_ballast']/RECORD"/>
        <xsl:if test="$invactive">
          <xsl:apply-templates select="INVITEM[@InvCode = 'ballast']/RECORD" mode="ballast"/>
        </xsl:if>
        <xsl:apply-templates select="INVITEM[@InvCode = 'wbtank']/RECORD" mode="wbtank"/>
        <xsl:apply-templates select="INVITEM[@InvCode = 'fwbtank']/RECORD" mode="fwbtank"/>
      </INVITEM>
      <INVITEM InvCode="_solid">
        <xsl:copy-of select="INVITEM[@InvCode = '_solid']/RECORD"/>
        <xsl:if test="$invactive">
          <xsl:apply-templates select="INVITEM[@InvCode = 'anchor']/RECORD" mode="anchor"/>
          <xsl:apply-templates select="INVITEM[@InvCode = 'chain']/RECORD" mode="chain"/>
          <xsl:apply-templates select="INVITEM[@InvCode = 'tools']/RECORD" mode="tools"/>
          <xsl:apply-templates select="INVITEM[@InvCode = 'battery']/RECORD" mode="battery"/>
          <xsl:apply-templates select="INVITEM[@InvCode = 'misc']/RECORD" mode="misc"/>
          <xsl:apply-templates select="INVITEM[@InvCode = 'deck_gear']/RECORD" mode="deck_gear">
            <xsl:with-param name="lcgJ" select="$lcgJ"/>
          </xsl:apply-templates>
          <xsl:apply-templates select="INVITEM[@InvCode = 'fwditems']/RECORD" mode="fwditems">
            <xsl:with-param name="lcgJ" select="$lcgJ"/>
          </xsl:apply-templates>
          <xsl:apply-templates select="INVITEM[@InvCode = 'engine']/RECORD" mode="engine"/>
        </xsl:if>
        <xsl:apply-templates select="INVITEM[@InvCode = 'syanchor']/RECORD" mode="syanchor"/>
      </INVITEM>
      <INVITEM InvCode="_tank">
        <xsl:copy-of select="INVITEM[@InvCode = '_tank']/RECORD"/>
        <xsl:if test="$invactive">
          <xsl:apply-templates select="INVITEM[@InvCode = 'tank']/RECORD" mode="tank"/>
        </xsl:if>
        <xsl:apply-templates select="INVITEM[@InvCode = 'sytank']/RECORD" mode="sytank"/>
      </INVITEM>
      <xsl:copy-of select="INVITEM[@InvCode = 'syinf']"/>
      <xsl:copy-of select="INVITEM[@InvCode = 'syusails']"/>
      <xsl:copy-of select="INVITEM[@InvCode = 'mhft']"/>
    </INVENTORY>
  </xsl:template>

  <!-- Converted rows; the context is the old RECORD. Each kind of item has a
       mode of its own, named by its InvCode, so that a RECORD finds its
       template without testing the InvCode of its item against every kind. -->

  <!-- Ballast: fixed, movable (water ballast) and movable non dischargeable. -->
  <xsl:template match="RECORD" mode="ballast">
    <RECORD>
      <FIELD fieldname="InvItemId" value="{FIELD[@fieldname = 'InvItemId']/@value}"/>
      <FIELD fieldname="Kind" value="0"/>
      <FIELD fieldname="Weight" value="{FIELD[@fieldname = 'BallastWeight']/@value}"/>
      <FIELD fieldname="LCG" value="{FIELD[@fieldname = 'BallastDistance']/@value}"/>
      <FIELD fieldname="VCG" value="{FIELD[@fieldname = 'BallastVCG']/@value}"/>
      <FIELD fieldname="Description" value="{FIELD[@fieldname = 'BallastDescription']/@value}"/>
    </RECORD>
  </xsl:template>

  <xsl:template match="RECORD" mode="wbtank">
    <RECORD>
      <FIELD fieldname="InvItemId" value="{FIELD[@fieldname = 'InvItemId']/@value}"/>
      <FIELD fieldname="Kind" value="1"/>
      <FIELD fieldname="Weight" value="{FIELD[@fieldname = 'wbtankVolume']/@value}"/>
      <FIELD fieldname="LCG" value="{FIELD[@fieldname = 'wbtankDistance']/@value}"/>
      <FIELD fieldname="VCG" value="{FIELD[@fieldname = 'wbtankVCG']/@value}"/>
      <FIELD fieldname="TCG" value="{FIELD[@fieldname = 'wbtankTCG']/@value}"/>
      <FIELD fieldname="Description" value="{FIELD[@fieldname = 'wbtankDescription']/@value}"/>
    </RECORD>
  </xsl:template>

  <xsl:template match="RECORD" mode="fwbtank">
    <RECORD>
      <FIELD fieldname="InvItemId" value="{FIELD[@fieldname = 'InvItemId']/@value}"/>
      <FIELD fieldname="Kind" value="2"/>
      <FIELD fieldname="Weight" value="{FIELD[@fieldname = 'fwbtankVolume']/@value}"/>
      <FIELD fieldname="LCG" value="{FIELD[@fieldname = 'fwbtankDistance']/@value}"/>
      <FIELD fieldname="VCG" value="{FIELD[@fieldname = 'fwbtankVCG']/@value}"/>
      <FIELD fieldname="TCG" value="{FIELD[@fieldname = 'fwbtankTCG']/@value}"/>
      <FIELD fieldname="Description" value="{FIELD[@fieldname = 'fwbtankDescription']/@value}"/>
    </RECORD>
  </xsl:template>

  <!-- Solid items weighed at measurement, each with its own position. -->
  <xsl:template match="RECORD" mode="anchor">
    <RECORD>
      <FIELD fieldname="InvItemId" value="{FIELD[@fieldname = 'InvItemId']/@value}"/>
      <FIELD fieldname="Kind" value="1"/>
      <FIELD fieldname="WeightM" value="{FIELD[@fieldname = 'AnchorWeight']/@value}"/>
      <FIELD fieldname="LCG" value="{FIELD[@fieldname = 'AnchorDistance']/@value}"/>
      <FIELD fieldname="VCG" value="{FIELD[@fieldname = 'AnchorVCG']/@value}"/>
      <FIELD fieldname="Description" value="{FIELD[@fieldname = 'AnchorDescription']/@value}"/>
    </RECORD>
  </xsl:template>

  <xsl:template match="RECORD" mode="chain">
    <RECORD>
      <FIELD fieldname="InvItemId" value="{FIELD[@fieldname = 'InvItemId']/@value}"/>
      <FIELD fieldname="Kind" value="2"/>
      <FIELD fieldname="WeightM" value="{FIELD[@fieldname = 'AChainWeight']/@value}"/>
      <FIELD fieldname="LCG" value="{FIELD[@fieldname = 'AChainDistance']/@value}"/>
      <FIELD fieldname="VCG" value="{FIELD[@fieldname = 'AChainVCG']/@value}"/>
      <FIELD fieldname="Description" value="{FIELD[@fieldname = 'AChainDescription']/@value}"/>
    </RECORD>
  </xsl:template>

  <xsl:template match="RECORD" mode="tools">
    <RECORD>
      <FIELD fieldname="InvItemId" value="{FIELD[@fieldname = 'InvItemId']/@value}"/>
      <FIELD fieldname="Kind" value="3"/>
      <FIELD fieldname="WeightM" value="{FIELD[@fieldname = 'ToolsWeight']/@value}"/>
      <FIELD fieldname="LCG" value="{FIELD[@fieldname = 'ToolsDistance']/@value}"/>
      <FIELD fieldname="VCG" value="{FIELD[@fieldname = 'ToolsVCG']/@value}"/>
      <FIELD fieldname="Description" value="{FIELD[@fieldname = 'ToolsDescription']/@value}"/>
    </RECORD>
  </xsl:template>

  <xsl:template match="RECORD" mode="battery">
    <RECORD>
      <FIELD fieldname="InvItemId" value="{FIELD[@fieldname = 'InvItemId']/@value}"/>
      <FIELD fieldname="Kind" value="4"/>
      <FIELD fieldname="WeightM" value="{FIELD[@fieldname = 'BatteryWeight']/@value}"/>
      <FIELD fieldname="LCG" value="{FIELD[@fieldname = 'BatteryDistance']/@value}"/>
      <FIELD fieldname="VCG" value="{FIELD[@fieldname = 'BatteryVCG']/@value}"/>
      <FIELD fieldname="Description" value="{FIELD[@fieldname = 'BatteryDescription']/@value}"/>
    </RECORD>
  </xsl:template>

  <xsl:template match="RECORD" mode="misc">
    <RECORD>
      <FIELD fieldname="InvItemId" value="{FIELD[@fieldname = 'InvItemId']/@value}"/>
      <FIELD fieldname="Kind" value="0"/>
      <FIELD fieldname="WeightM" value="{FIELD[@fieldname = 'MiscWeight']/@value}"/>
      <FIELD fieldname="LCG" value="{FIELD[@fieldname = 'MiscDistance']/@value}"/>
      <FIELD fieldname="VCG" value="{FIELD[@fieldname = 'MiscVCG']/@value}"/>
      <FIELD fieldname="Description" value="{FIELD[@fieldname = 'MiscDescription']/@value}"/>
    </RECORD>
  </xsl:template>

  <!-- Deck gear and forward items are placed at J (lcgJ). -->
  <xsl:template match="RECORD" mode="deck_gear">
    <xsl:param name="lcgJ"/>
    <RECORD>
      <FIELD fieldname="InvItemId" value="{FIELD[@fieldname = 'InvItemId']/@value}"/>
      <FIELD fieldname="Kind" value="5"/>
      <FIELD fieldname="WeightM" value="{FIELD[@fieldname = 'DGearWeight']/@value}"/>
      <FIELD fieldname="LCG" value="{$lcgJ}"/>
      <FIELD fieldname="Description" value="{FIELD[@fieldname = 'DGearDescription']/@value}"/>
    </RECORD>
  </xsl:template>

  <xsl:template match="RECORD" mode="fwditems">
    <xsl:param name="lcgJ"/>
    <RECORD>
      <FIELD fieldname="InvItemId" value="{FIELD[@fieldname = 'InvItemId']/@value}"/>
      <FIELD fieldname="Kind" value="6"/>
      <FIELD fieldname="WeightM" value="{FIELD[@fieldname = 'FwdItemsWeight']/@value}"/>
      <FIELD fieldname="LCG" value="{$lcgJ}"/>
      <FIELD fieldname="Description" value="{FIELD[@fieldname = 'FwdItemsDescription']/@value}"/>
    </RECORD>
  </xsl:template>

  <xsl:template match="RECORD" mode="engine">
    <RECORD>
      <FIELD fieldname="InvItemId" value="{FIELD[@fieldname = 'InvItemId']/@value}"/>
      <FIELD fieldname="Kind" value="7"/>
      <FIELD fieldname="Description"
             value="{concat(FIELD[@fieldname = 'EngineMaker']/@value, ' ', FIELD[@fieldname = 'EngineModel']/@value)}"/>
    </RECORD>
  </xsl:template>

  <xsl:template match="RECORD" mode="syanchor">
    <RECORD>
      <FIELD fieldname="InvItemId" value="{FIELD[@fieldname = 'InvItemId']/@value}"/>
      <FIELD fieldname="Kind" value="8"/>
      <FIELD fieldname="WeightM" value="{FIELD[@fieldname = 'Weight_M']/@value}"/>
      <FIELD fieldname="WeightS" value="{FIELD[@fieldname = 'Weight']/@value}"/>
      <FIELD fieldname="LCG" value="{FIELD[@fieldname = 'LCG']/@value}"/>
      <FIELD fieldname="VCG" value="{FIELD[@fieldname = 'VCG']/@value}"/>
      <FIELD fieldname="add_to_gyrad" value="{FIELD[@fieldname = 'add_to_gyrad']/@value}"/>
      <FIELD fieldname="Description" value="{FIELD[@fieldname = 'Description']/@value}"/>
    </RECORD>
  </xsl:template>

  <!-- Tanks of older files: the content at measurement was fuel unless told
       otherwise, hence the specific weight 0.9 of a tank that held anything. -->
  <xsl:template match="RECORD" mode="tank">
    <RECORD>
      <FIELD fieldname="InvItemId" value="{FIELD[@fieldname = 'InvItemId']/@value}"/>
      <FIELD fieldname="Capacity" value="{FIELD[@fieldname = 'TankCapacity']/@value}"/>
      <xsl:choose>
        <xsl:when test="number(FIELD[@fieldname = 'TankCondition']/@value) &gt; 0">
          <FIELD fieldname="SG" value="0.9"/>
        </xsl:when>
        <xsl:otherwise>
          <FIELD fieldname="SG"/>
        </xsl:otherwise>
      </xsl:choose>
      <FIELD fieldname="ConditionM" value="{FIELD[@fieldname = 'TankCondition']/@value}"/>
      <FIELD fieldname="LCG" value="{FIELD[@fieldname = 'TankDistance']/@value}"/>
      <FIELD fieldname="VCG" value="{FIELD[@fieldname = 'TankVCG']/@value}"/>
      <FIELD fieldname="Description"
             value="{concat(FIELD[@fieldname = 'TankUse']/@value, ' ', FIELD[@fieldname = 'TankType']/@value, ' ', FIELD[@fieldname = 'TankDescription']/@value)}"/>
    </RECORD>
  </xsl:template>

  <!-- Super-yacht tanks: the content at measurement is the fill level times the
       volume, where a missing (empty) value counts 0. -->
  <xsl:template match="RECORD" mode="sytank">
    <RECORD>
      <FIELD fieldname="InvItemId" value="{FIELD[@fieldname = 'InvItemId']/@value}"/>
      <FIELD fieldname="Capacity" value="{FIELD[@fieldname = 'Volume']/@value}"/>
      <FIELD fieldname="SG" value="{FIELD[@fieldname = 'SG']/@value}"/>
      <FIELD fieldname="ConditionM"
             value="{sum(FIELD[@fieldname = 'Level_M'][1]/@value[. != ''])
                     * sum(FIELD[@fieldname = 'Volume'][1]/@value[. != ''])}"/>
      <FIELD fieldname="LevelS" value="{FIELD[@fieldname = 'Level']/@value}"/>
      <FIELD fieldname="LCG" value="{FIELD[@fieldname = 'LCG']/@value}"/>
      <FIELD fieldname="VCG" value="{FIELD[@fieldname = 'VCG']/@value}"/>
      <FIELD fieldname="Description" value="{concat(FIELD[@fieldname = 'Use']/@value, ' ', FIELD[@fieldname = 'Description']/@value)}"/>
    </RECORD>
  </xsl:template>
</xsl:stylesheet>
